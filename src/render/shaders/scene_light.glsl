// Shared by the scene's lit programs: the light, the ambient's sky and ground colours and the fog's range
// (ScenePass::use sets them for every program that declares them).
uniform vec3 u_eye;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_sky;
uniform vec3 u_ground;
uniform vec2 u_fog;
