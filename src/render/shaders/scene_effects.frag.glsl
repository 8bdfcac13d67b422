// Lit per pixel, with the effects: frost creeping in, turning to stone, dissolving with a glowing edge.
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in vec4 v_params;
out vec4 o_color;
float hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float noise(vec3 x) {
    vec3 i = floor(x);
    vec3 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(hash(i), hash(i + vec3(1, 0, 0)), f.x), mix(hash(i + vec3(0, 1, 0)), hash(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(hash(i + vec3(0, 0, 1)), hash(i + vec3(1, 0, 1)), f.x), mix(hash(i + vec3(0, 1, 1)), hash(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}
void main() {
    float frost = v_params.x;
    float dissolve = v_params.y;
    float stone = v_params.z;
    float unlit = v_params.w;
    vec3 glow = vec3(0.0);
    if (dissolve > 0.0) {
        float n = noise(v_world * 3.0) * 0.7 + noise(v_world * 9.0) * 0.3;
        if (n < dissolve) discard;
        if (n < dissolve + 0.06) glow = vec3(1.0, 0.55, 0.15) * 1.5;
    }
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 base = v_color.rgb;
    if (stone > 0.0) base = mix(base, vec3(0.68, 0.66, 0.62) * (0.85 + 0.3 * noise(v_world * 7.0)), stone);
    float cover = 0.0;
    if (frost > 0.0) {
        cover = clamp(frost * 1.4 - noise(v_world * 6.0) * 0.4, 0.0, 1.0);
        base = mix(base, vec3(0.78, 0.92, 1.0), cover * 0.9);
    }
    vec3 view = normalize(u_eye - v_world);
    float ndl = dot(n, -u_light_dir) * 0.6 + 0.4;
    ndl = max(ndl, 0.0);
    vec3 ambient = mix(u_ground, u_sky, 0.5 + 0.5 * n.y);
    vec3 color = base * (ambient + u_light_color * ndl);
    float rim = pow(1.0 - max(dot(n, view), 0.0), 3.0);
    vec3 h = normalize(view - u_light_dir);
    float shine = pow(max(dot(n, h), 0.0), 40.0);
    color += cover * (rim * vec3(0.55, 0.8, 1.0) + shine * vec3(1.0) * 0.8);
    color += shine * 0.12 * (1.0 - unlit);
    color = mix(tone_map(color), base, unlit) + glow;
    vec3 to_eye = u_eye - v_world;
    float d = length(to_eye);
    float fog = smoothstep(u_fog.x, u_fog.y, d);
    o_color = vec4(mix(color, backdrop(-to_eye / max(d, 1e-4)), fog), v_color.a);
}
