#!/usr/bin/env bash
# A batch run starts without the display's libraries: the program copied alone into a
# folder (without the window's library beside it) converts, and the dynamic loader's
# record of the objects the run opened names the C and C++ runtimes and no library
# of X11, GLX, FreeGLUT, GLEW or OpenGL, nor the window's library. The same record of
# a window run, which cannot open here (no display), shows that it asks for the
# window's library: the record would see a library the batch run loaded.
source "$(dirname "$0")/lib.sh"
mkdir "$work/bin"
cp "$QUILLFORM" "$work/bin/quillform"
triangle_model > model.obj

# glibc's loader writes a line "file=NAME [0];  needed by ..." or "file=NAME [0];
# dynamically loaded by ..." for every object it opens.
answers=(model.obj tex.jpg model.wrl)
LD_DEBUG=files LD_DEBUG_OUTPUT="$work/loaded" "$work/bin/quillform" --batch "${answers[@]}" \
    > out.txt 2> err.txt || fail "the batch run failed: $(cat err.txt)"
triangle_vrml tex.jpg | cmp - model.wrl || fail "not the expected scene"
loaded=$(cat "$work"/loaded.* | sed -n 's/.*file=\([^ ]*\) .*/\1/p' | sort -u)
[[ "$loaded" == *libc.so* && "$loaded" == *libstdc++.so* ]] ||
    fail "the loader's record names no C or C++ runtime: $loaded"
for library in libX11 libxcb libGL libGLX libGLU libOpenGL libglut libGLEW quillform-window; do
    ! grep -q "$library" <<< "$loaded" || fail "a batch run loaded $library: $loaded"
done
no_work_left

# A window run without a display asks for the window's library (and says it is missing).
rm -f "$work"/loaded.*
set +e
env -u DISPLAY LD_DEBUG=files LD_DEBUG_OUTPUT="$work/loaded" "$work/bin/quillform" \
    > out.txt 2> err.txt
status=$?
set -e
[ "$status" = 1 ] || fail "a window run without its library: status $status"
grep -q "quillform-window.so" err.txt || fail "the window run did not name its library: $(cat err.txt)"
grep -q "quillform-window.so" "$work"/loaded.* || fail "the loader's record missed the library"
echo "batch_start_test: ok"
