// The deck: lit per vertex like the plain meshes, with the coordinates its tile pattern needs. Side and
// bottom faces take the darker ice blue of the deck's edge.
uniform vec3 u_deck_edge;
out vec3 v_lit;
out vec3 v_edge;
out vec3 v_fog_color;
out float v_fog;
out float v_along;   // metres along the tile's length, in world terms (continuous over a straight run)
out float v_across;  // metres from the tile's centre line; the top face only, else far outside
void main() {
    mat4 m = instance_model();
    vec4 w = m * vec4(a_pos, 1.0);
    vec3 n = normalize(instance_normal(m));
    float ndl = max(dot(n, -u_light_dir) * 0.6 + 0.4, 0.0);
    vec3 light = mix(u_ground, u_sky, 0.5 + 0.5 * n.y) + u_light_color * ndl;
    bool top = a_normal.y > 0.5;
    v_lit = tone_map((top ? i_color.rgb : u_deck_edge * 0.92) * light);
    v_edge = tone_map(u_deck_edge * light);
    vec3 to_eye = u_eye - w.xyz;
    float d = length(to_eye);
    v_fog = smoothstep(u_fog.x, u_fog.y, d);
    v_fog_color = backdrop(-to_eye / max(d, 1e-4));
    vec3 axis = m[0].xyz;
    v_along = dot(w.xyz, axis) / max(dot(axis, axis), 1e-6) * length(axis);
    v_across = top ? a_pos.z * length(m[2].xyz) : 100.0;
    gl_Position = u_view_proj * w;
}
