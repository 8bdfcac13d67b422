// Glyphs of the distance-field font, light ones with a dark outline.
precision mediump float;
uniform sampler2D u_atlas;
out vec4 o_color;
void main() {
    float d = texture(u_atlas, v_tex).r;
    float w = max(fwidth(d) * 0.7, 0.004);
    float fill = smoothstep(0.5 - w, 0.5 + w, d);
    float edge = 0.5 - v_extra.z;
    float outer = v_extra.z > 0.0 ? smoothstep(edge - w, edge + w, d) : 0.0;
    vec3 color = mix(vec3(0.06, 0.10, 0.24), v_color.rgb, fill);
    float a = max(fill, outer * 0.85) * v_color.a;
    if (a < 0.004) discard;
    o_color = vec4(color, a);
}
