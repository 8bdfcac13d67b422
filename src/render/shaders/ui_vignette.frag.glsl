// The hit flash: darkened, reddened screen edges.
precision mediump float;
out vec4 o_color;
void main() {
    float r = length((v_uv - 0.5) * vec2(1.0, 1.3));
    o_color = vec4(v_color.rgb, smoothstep(0.25, 0.85, r) * clamp(v_shape.y * 2.2, 0.0, 1.0));
}
