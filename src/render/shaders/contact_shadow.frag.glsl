#version 300 es
// Darkest in the middle, fading to nothing at the rim.
precision mediump float;
in vec2 v_disc;
in float v_opacity;
uniform vec3 u_ink;
out vec4 o_color;
void main() {
    float r = length(v_disc);
    float a = v_opacity * (1.0 - smoothstep(0.15, 1.0, r));
    o_color = vec4(u_ink, a);
}
