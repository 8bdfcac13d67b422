#version 300 es
// A full-view backdrop on the far plane: drawn after the opaque meshes, the depth test leaves it only the
// pixels nothing covers. Each corner carries its world direction from the eye.
layout(location = 0) in vec2 a_pos;
uniform mat4 u_inverse_view_proj;
uniform vec3 u_eye;
out vec3 v_dir;
void main() {
    vec4 far = u_inverse_view_proj * vec4(a_pos, 1.0, 1.0);
    v_dir = far.xyz / far.w - u_eye;
    gl_Position = vec4(a_pos, 1.0, 1.0);
}
