#version 300 es
precision mediump float;
uniform sampler2D u_scene;
in vec2 v_uv;
out vec4 o_color;
void main() { o_color = vec4(texture(u_scene, v_uv).rgb, 1.0); }
