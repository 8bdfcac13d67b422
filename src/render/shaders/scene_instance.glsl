#version 300 es
// Shared by the scene's vertex programs: the mesh's vertex and the instance's matrix, colour and effect
// parameters, in the instance buffer's layout (ScenePass::Instance).
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 i_m0;
layout(location = 3) in vec4 i_m1;
layout(location = 4) in vec4 i_m2;
layout(location = 5) in vec4 i_m3;
layout(location = 6) in vec4 i_color;
layout(location = 7) in vec4 i_params;
uniform mat4 u_view_proj;

mat4 instance_model() {
    return mat4(i_m0, i_m1, i_m2, i_m3);
}

// The normal through a model matrix with non-uniform scale (the inverse transpose of its rotation part,
// without the inverse).
vec3 instance_normal(mat4 m) {
    mat3 r = mat3(m);
    vec3 s2 = vec3(dot(r[0], r[0]), dot(r[1], r[1]), dot(r[2], r[2]));
    return r * (a_normal / max(s2, vec3(1e-8)));
}
