#version 300 es
// A soft blob lying flat on the floor: the unit disc scaled to the instance's radius at its centre.
layout(location = 0) in vec2 a_disc;    // on the unit disc, x and z
layout(location = 1) in vec4 i_centre;  // xyz on the floor, w the radius
layout(location = 2) in float i_opacity;
uniform mat4 u_view_proj;
uniform vec3 u_eye;
uniform vec2 u_fog;  // start, end
out vec2 v_disc;
out float v_opacity;
void main() {
    vec3 w = i_centre.xyz + vec3(a_disc.x, 0.0, a_disc.y) * i_centre.w;
    v_disc = a_disc;
    // Fogged out with the scene, so far blobs do not print dark spots on the fog.
    v_opacity = i_opacity * (1.0 - smoothstep(u_fog.x, u_fog.y, length(w - u_eye)));
    gl_Position = u_view_proj * vec4(w, 1.0);
}
