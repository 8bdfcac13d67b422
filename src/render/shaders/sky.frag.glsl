// The sky and the sea beyond everything drawn (scene_look.glsl's backdrop).
in vec3 v_dir;
out vec4 o_color;
void main() { o_color = vec4(backdrop(normalize(v_dir)), 1.0); }
