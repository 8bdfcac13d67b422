// Lit per pixel: objects under an effect (frost, stone, dissolve).
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out vec4 v_params;
void main() {
    mat4 m = instance_model();
    vec4 w = m * vec4(a_pos, 1.0);
    v_normal = instance_normal(m);
    v_world = w.xyz;
    v_color = i_color;
    v_params = i_params;
    gl_Position = u_view_proj * w;
}
