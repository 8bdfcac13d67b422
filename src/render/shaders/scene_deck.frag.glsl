// The deck's tiles: a seam every few metres and a faint tint alternating between tiles, so speed reads;
// dashed lane lines between the three lanes; a rim of darker ice blue along both edges.
in vec3 v_lit;
in vec3 v_edge;
in vec3 v_fog_color;
in float v_fog;
in float v_along;
in float v_across;
uniform float u_half_width;
out vec4 o_color;
void main() {
    float t = v_along / 2.5;
    float f = fract(t);
    float fw = max(fwidth(t), 1e-4);
    float seam = 1.0 - smoothstep(0.0, fw * 1.5, min(f, 1.0 - f) - 0.006);
    float tint = mod(floor(t), 2.0) * 0.03;
    float a = abs(v_across);
    float aw = max(fwidth(v_across), 1e-4);
    float lane = (1.0 - smoothstep(0.04, 0.04 + aw, abs(a - 0.6))) * step(fract(v_along / 3.0), 0.55);
    float rim = smoothstep(u_half_width - 0.2 - aw, u_half_width - 0.2, a);
    vec3 c = v_lit * (1.0 - tint - seam * 0.07 - lane * 0.10);
    c = mix(c, v_edge, rim);
    o_color = vec4(mix(c, v_fog_color, v_fog), 1.0);
}
