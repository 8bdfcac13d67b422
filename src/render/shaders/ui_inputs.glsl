#version 300 es
// Shared by the interface's fragment programs: what the one interface vertex program hands on.
in highp vec2 v_uv;
in highp vec2 v_tex;
in highp vec4 v_color;
in highp vec4 v_shape;
in highp vec4 v_extra;
