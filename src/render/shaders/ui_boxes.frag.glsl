// Plain rectangles, rounded ones and pills (most of the interface's area), filled horizontally or
// vertically: a program of their own, since a software rasteriser runs every branch of a shader.
precision highp float;
out vec4 o_color;
void main() {
    float fill = v_shape.y;
    vec2 v = v_shape.w > 0.5 ? vec2(1.0) - v_uv : v_uv;
    float along = v_shape.z > 0.5 ? v.y : v.x;
    if (along > fill) discard;
    vec2 half_size = max(v_extra.xy, vec2(1.0)) * 0.5;
    vec2 p = (v_uv - 0.5) * half_size * 2.0;
    float r = v_extra.z;
    vec2 q = abs(p) - half_size + r;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    float a = clamp(0.5 - d / max(fwidth(d), 1e-4), 0.0, 1.0);
    float shade = r > 0.0 ? 1.0 + 0.10 * (v_uv.y - 0.5) : 1.0;
    o_color = vec4(v_color.rgb * shade, v_color.a * a);
    if (o_color.a <= 0.002) discard;
}
