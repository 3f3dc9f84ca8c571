# The script that converts a folder of models, as the README and the manual page
# show it, for the tests that run it as written: its lines from "#!/bin/sh" to
# "exit $failed". In the manual page's source the roff escapes \- and \e are read
# as man shows them, - and \.
folder_script() { # README.md or quillform.1.in
    local lines
    lines=$(sed -n '/^#!\/bin\/sh$/,/^exit \$failed$/p' "$1")
    if [[ "$1" == *.1.in ]]; then
        sed 's/\\-/-/g; s/\\e/\\/g' <<< "$lines"
    else
        printf '%s\n' "$lines"
    fi
}
