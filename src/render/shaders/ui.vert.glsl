#version 300 es
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec2 a_tex;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_shape;
layout(location = 5) in vec4 a_extra;
uniform vec2 u_screen;
out vec2 v_uv;
out vec2 v_tex;
out vec4 v_color;
out vec4 v_shape;
out vec4 v_extra;
void main() {
    v_uv = a_uv;
    v_tex = a_tex;
    v_color = a_color;
    v_shape = a_shape;
    v_extra = a_extra;
    gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
