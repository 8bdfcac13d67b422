#version 300 es
// Labels standing in the world: glyph quads already placed in world space.
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_tex;
layout(location = 2) in vec4 a_color;
uniform mat4 u_view_proj;
uniform vec3 u_eye;
uniform vec2 u_fog;
out vec2 v_tex;
out vec4 v_color;
out float v_fog;
void main() {
    v_tex = a_tex;
    v_color = a_color;
    v_fog = smoothstep(u_fog.x, u_fog.y, length(a_pos - u_eye));
    gl_Position = u_view_proj * vec4(a_pos, 1.0);
}
