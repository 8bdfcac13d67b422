// The common case: lit per vertex (clean low-poly shading at a fraction of the per-pixel cost on a
// software rasteriser). The unlit share of the colour (glow) skips the tone curve, so it stays as bright
// as authored.
out vec4 v_color;
void main() {
    mat4 m = instance_model();
    vec4 w = m * vec4(a_pos, 1.0);
    vec3 n = normalize(instance_normal(m));
    vec3 base = i_color.rgb;
    float ndl = max(dot(n, -u_light_dir) * 0.6 + 0.4, 0.0);
    vec3 ambient = mix(u_ground, u_sky, 0.5 + 0.5 * n.y);
    vec3 to_eye = u_eye - w.xyz;
    float d = length(to_eye);
    vec3 view = to_eye / max(d, 1e-4);
    float shine = pow(max(dot(n, normalize(view - u_light_dir)), 0.0), 24.0) * 0.1;
    vec3 color = mix(tone_map(base * (ambient + u_light_color * ndl) + shine), base, i_params.w);
    float fog = smoothstep(u_fog.x, u_fog.y, d);
    v_color = vec4(mix(color, backdrop(-view), fog), i_color.a);
    gl_Position = u_view_proj * w;
}
