// The common case: lit per vertex (clean low-poly shading at a fraction of the per-pixel cost on a
// software rasteriser).
uniform vec3 u_eye;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_sky;
uniform vec3 u_ground;
uniform vec3 u_fog_color;
uniform vec2 u_fog;
out vec4 v_color;
void main() {
    mat4 m = instance_model();
    vec4 w = m * vec4(a_pos, 1.0);
    vec3 n = normalize(instance_normal(m));
    vec3 base = i_color.rgb;
    float ndl = max(dot(n, -u_light_dir) * 0.6 + 0.4, 0.0);
    vec3 ambient = mix(u_ground, u_sky, 0.5 + 0.5 * n.y);
    vec3 view = normalize(u_eye - w.xyz);
    float shine = pow(max(dot(n, normalize(view - u_light_dir)), 0.0), 24.0) * 0.1;
    vec3 color = mix(base * (ambient + u_light_color * ndl) + shine, base, i_params.w);
    float fog = smoothstep(u_fog.x, u_fog.y, length(w.xyz - u_eye));
    v_color = vec4(mix(color, u_fog_color, fog), i_color.a);
    gl_Position = u_view_proj * w;
}
