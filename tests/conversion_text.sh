# What a run that converts shows and writes, shared by the batch and end-to-end
# tests: the screen's lines, the last screen of a run in the window, and a model of
# one triangle with the scene written for it.

# The screen lines up to the conversion, for the three names given.
screen_lines() { # obj texture wrl
    cat <<LINES
Software by Arvendel arvendel@quillform.example
Input files and output files must be 8 characters prefix 
and 3 character suffix (DOS standard). 
 Beta software use at your own risk.

 This program will only read ASCII obj files 
 that use a texture.  Most textures from obj files
 use TIF files as the texture. The output is a 
 VRML file. Most VRML viewers do not take TIF files 
 so if you have a TIF texture file you will need to 
 convert it to JPEG and enter the JPEG texture file.

 Convert an OBJ file with texture to a vrml file.

 ENTER OBJ file (.obj): 
? $1
 ENTER Texture file name (.jpg): 
? $2
 ENTER VRML file (.wrl): 
? $3


LINES
}

# The lines the conversion prints, up to its end.
progress_lines() {
    printf '%s\n' ' insert geometry points' ' insert texture points' ' insert geometry index ' \
        ' insert texture index ' ' Done ! '
}

# The rows of the window when a run waits for its last key: every line wrapped at 80
# columns, then the prompt; the bottom 25 rows, as the scrolling left them. A window
# started with the model's name says where the scene went: its path as the fourth.
final_screen() { # obj texture wrl [scene's path]
    {
        screen_lines "$1" "$2" "$3"
        progress_lines
        [ -z "${4:-}" ] || echo " Scene written to $4"
        echo
        echo 'Press any key to continue'
    } |
        awk '{ while (length($0) > 80) { print substr($0, 1, 80); $0 = substr($0, 81) } print }' |
        tail -n 25
}

# A model of one textured triangle, on standard output.
triangle_model() {
    printf 'v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nvt 0 0\r\nvt 1 0\r\nvt 0 1\r\nf 1/1 2/2 3/3\r\n'
}

# The scene written for triangle_model, whose texture is named `url`.
triangle_vrml() { # url
    printf '%s\r\n' '#VRML V2.0 utf8' \
        '# converter QUILLFORM by Arvendel arvendel@quillform.example' ' ' 'Group {' 'children [' \
        'Shape {' 'appearance' 'Appearance {' 'material' 'Material {' '' 'diffuseColor 1 1 1' \
        'specularColor 0.8 0.8 0.8' '}' 'texture' 'ImageTexture {' "url \"$1\"" '}' '}' \
        'geometry' 'IndexedFaceSet {' 'coord' 'Coordinate {' 'point [' '0 0 0,' '1 0 0,' '0 1 0,' \
        '0.0 0.0 0.0' ']' '}' 'texCoord' 'TextureCoordinate {' 'point [' '0.0000 1.0000,' \
        '1.0000 1.0000,' '0.0000 0.0000,' '0.0 0.0' ']' '}' 'solid FALSE' 'creaseAngle 0.5' \
        'coordIndex [' ' 0 ,  1 ,  2 , -1,' ']' 'texCoordIndex [' ' 0 ,  1 ,  2 , -1,' ']' '}' '}' \
        ']' '}'
}
