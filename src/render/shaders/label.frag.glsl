#version 300 es
// The distance-field glyphs of the interface font, fogged like the scene around them.
precision mediump float;
in vec2 v_tex;
in vec4 v_color;
in float v_fog;
uniform sampler2D u_atlas;
uniform vec3 u_fog_color;
out vec4 o_color;
void main() {
    float d = texture(u_atlas, v_tex).r;
    float w = max(fwidth(d) * 0.7, 0.004);
    float a = smoothstep(0.5 - w, 0.5 + w, d) * v_color.a;
    if (a < 0.004) discard;
    o_color = vec4(mix(v_color.rgb, u_fog_color, v_fog), a);
}
