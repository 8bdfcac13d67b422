#version 300 es
// A full-view gradient on the far plane: drawn after the opaque meshes, the depth test leaves it only the
// pixels nothing covers.
layout(location = 0) in vec2 a_pos;
uniform vec3 u_top;
uniform vec3 u_horizon;
out vec3 v_color;
void main() {
    v_color = mix(u_horizon, u_top, clamp((a_pos.y + 0.3) / 1.3, 0.0, 1.0));
    gl_Position = vec4(a_pos, 1.0, 1.0);
}
