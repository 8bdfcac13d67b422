#version 300 es
// Plain meshes: the colour was lit and fogged per vertex.
precision mediump float;
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
