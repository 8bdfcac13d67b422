// Shared by the scene's programs: what lies behind everything (sky above the horizon, deep sea below,
// which is also the colour the fog fades towards, so nothing fades to sky beside the track) and the
// filmic tone curve that keeps bright ice from clipping to white.
uniform vec3 u_sky_top;
uniform vec3 u_sky_horizon;
uniform vec3 u_sea_horizon;
uniform vec3 u_sea_deep;
uniform vec3 u_sun_dir;  // towards the sun
uniform float u_exposure;

// A distant ridge of ice along the horizon, in flat facets: peaks of two triangle waves around the
// compass, the slopes facing one way lighter than the others, hazed towards the horizon's colour.
vec3 ridge(vec3 dir, vec3 sky) {
    float az = atan(dir.z, dir.x);
    float w1 = fract(az * 2.3 + 0.17);
    float w2 = fract(az * 6.1 + 0.61);
    float h = 0.010 + 0.07 * min(w1, 1.0 - w1) + 0.03 * min(w2, 1.0 - w2);
    if (dir.y > h) return sky;
    vec3 face = w1 < 0.5 ? vec3(0.80, 0.88, 0.95) : vec3(0.64, 0.76, 0.88);
    return mix(face, u_sky_horizon, 0.35);
}

// `dir` is a normalised world direction from the eye.
vec3 backdrop(vec3 dir) {
    vec3 sky = mix(u_sky_horizon, u_sky_top, smoothstep(0.0, 0.55, dir.y));
    float glow = max(dot(normalize(vec3(dir.x, max(dir.y, 0.0) * 0.5, dir.z)), u_sun_dir), 0.0);
    sky += vec3(1.0, 0.93, 0.78) * (glow * glow * glow * 0.16);
    sky = ridge(dir, sky);
    vec3 sea = mix(u_sea_horizon, u_sea_deep, smoothstep(0.0, 0.3, -dir.y));
    return mix(sea, sky, smoothstep(-0.01, 0.006, dir.y));
}

// A filmic shoulder after the exposure: colours up to 0.7 stay as authored, brighter ones roll off
// smoothly towards white instead of clipping, so sunlit ice keeps its blue cast.
vec3 tone_map(vec3 c) {
    c = max(c * u_exposure, vec3(0.0));
    vec3 over = max(c - 0.7, vec3(0.0));
    return min(c, vec3(0.7)) + 0.3 * (vec3(1.0) - exp(-over / 0.3));
}
