// Every interface shape by its distance function (shape numbers as SpriteShape), filled as the image says.
precision highp float;
uniform float u_time;
out vec4 o_color;
const float PI = 3.14159265;
float cover(float d) {
    float w = max(fwidth(d), 1e-4);
    return clamp(0.5 - d / w, 0.0, 1.0);
}
float sd_round_box(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float sd_triangle(vec2 p, vec2 p0, vec2 p1, vec2 p2) {
    vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
    vec2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
    vec2 pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
    vec2 pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
    vec2 pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
    float s = sign(e0.x * e2.y - e0.y * e2.x);
    vec2 d = min(min(vec2(dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                     vec2(dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                 vec2(dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -sqrt(d.x) * sign(d.y);
}
float sd_ellipse_approx(vec2 p, vec2 half_size) {
    float k = min(half_size.x, half_size.y);
    return (length(p / half_size) - 1.0) * k;
}
vec3 band_color(float s) {
    if ((s > 17.5 && s < 28.0) || (s > -28.0 && s <= -16.7)) return vec3(0.27, 0.58, 1.0);
    if ((s > 6.5 && s <= 17.5) || (s > -16.7 && s <= -6.0)) return vec3(0.35, 0.82, 0.38);
    if (s > -6.0 && s <= 6.5) return vec3(1.0, 0.42, 0.25);
    return vec3(0.75, 0.78, 0.84);
}
void main() {
    int shape = int(v_shape.x + 0.5);
    float fill = v_shape.y;
    int method = int(v_shape.z + 0.5);
    int origin = int(v_shape.w + 0.5);
    vec2 size = max(v_extra.xy, vec2(1.0));
    int flags = int(v_extra.w + 0.5);
    vec2 half_size = size * 0.5;
    vec2 p = (v_uv - 0.5) * size;
    vec4 color = v_color;
    float a = 1.0;

    if (fill < 0.9999) {
        bool shown;
        if (method == 0) {
            shown = origin == 1 ? v_uv.x >= 1.0 - fill : v_uv.x <= fill;
        } else if (method == 1) {
            shown = origin == 1 ? v_uv.y >= 1.0 - fill : v_uv.y <= fill;
        } else {
            vec2 dirs[4] = vec2[4](vec2(0, -1), vec2(1, 0), vec2(0, 1), vec2(-1, 0));
            vec2 o = dirs[origin & 3];
            float ang = atan(p.x, p.y) - atan(o.x, o.y);
            if ((flags & 1) == 0) ang = -ang;
            ang = mod(ang, 2.0 * PI);
            shown = ang <= fill * 2.0 * PI;
        }
        if (!shown) discard;
    }

    if (shape == 0) {
        a = 1.0;
    } else if (shape == 1 || shape == 14) {
        float r = shape == 14 ? min(half_size.x, half_size.y) : (v_extra.z > 0.0 ? v_extra.z : min(min(half_size.x, half_size.y) * 0.4, 22.0));
        float d = sd_round_box(p, half_size, r);
        a = cover(d);
        color.rgb *= 1.0 + 0.10 * (v_uv.y - 0.5);
    } else if (shape == 2) {
        a = cover(sd_ellipse_approx(p, half_size));
    } else if (shape == 12) {
        float d = sd_ellipse_approx(p, half_size);
        a = cover(abs(d + min(half_size.x, half_size.y) * 0.08) - min(half_size.x, half_size.y) * 0.08);
    } else if (shape == 4) {
        vec2 q = (v_uv - vec2(0.5, 0.0)) * size;
        float radius = min(size.y, size.x * 0.5 / sin(radians(36.0)));
        float r = length(q);
        float phi = degrees(atan(-q.x, q.y));
        float s = (flags & 2) != 0 ? -phi : phi;
        float edge = max(r - radius, abs(phi) - 36.0);
        a = cover(edge * (abs(phi) > 36.0 ? r * 0.0175 : 1.0));
        vec3 c = band_color(s);
        if (r > radius - max(radius * 0.05, 3.0)) c = vec3(1.0);
        if (r < radius * 0.12) c = vec3(0.25, 0.22, 0.3);
        color.rgb *= c;
    } else if (shape == 5) {
        a = cover(sd_triangle(p, vec2(-half_size.x, half_size.y), vec2(half_size.x, half_size.y), vec2(0.0, -half_size.y)));
    } else if (shape == 6) {
        a = cover(sd_triangle(p, vec2(-half_size.x * 0.45, -half_size.y), vec2(half_size.x * 0.45, -half_size.y), vec2(0.0, half_size.y)));
    } else if (shape == 7) {
        float r = min(half_size.x, half_size.y);
        float ang = atan(p.x, p.y);
        float k = cos(5.0 * ang);
        float rr = r * mix(0.48, 1.0, 0.5 + 0.5 * k);
        a = cover((length(p) - rr) * 0.7);
    } else if (shape == 8) {
        float r = min(half_size.x, half_size.y);
        float ang = atan(p.y, p.x);
        float teeth = smoothstep(-0.2, 0.2, sin(8.0 * ang));
        float outer = r * mix(0.72, 0.95, teeth);
        float d = max(length(p) - outer, r * 0.32 - length(p));
        a = cover(d);
    } else if (shape == 9) {
        float r = min(half_size.x, half_size.y);
        a = cover(sd_triangle(p, vec2(-r * 0.6, -r * 0.75), vec2(-r * 0.6, r * 0.75), vec2(r * 0.8, 0.0)));
    } else if (shape == 10) {
        // A coin in the image's colour (gold when the image is plain white): face, rim and a shine.
        vec3 base = min(color.r, min(color.g, color.b)) > 0.95 ? vec3(1.0, 0.78, 0.1) : color.rgb;
        a = cover(sd_ellipse_approx(p, half_size));
        float k = min(half_size.x, half_size.y);
        float inner = sd_ellipse_approx(p, half_size * 0.72);
        vec3 c = inner < 0.0 ? base * 1.08 : base * 0.82;
        if (abs(inner) < k * 0.05) c = base * 0.62;
        c += 0.25 * smoothstep(0.3, 0.0, length(p / half_size - vec2(-0.35, 0.35)));
        color.rgb = c;
    } else if (shape == 11) {
        float t = u_time;
        vec2 uv = v_uv;
        vec3 c1 = color.rgb;
        vec3 c2 = vec3(1.0) - color.rgb * 0.5;
        float stripes = 0.5 + 0.5 * sin((uv.x * 6.0 + uv.y * 3.0 - t * 1.5) * PI);
        vec3 c = mix(c1, c2, stripes * 0.35);
        float blob = smoothstep(0.35, 0.0, length(uv - vec2(0.5 + 0.3 * sin(t), 0.5 + 0.2 * cos(t * 1.3))));
        c = mix(c, vec3(1.0, 0.9, 0.5), blob * 0.6);
        float r = min(half_size.x, half_size.y) * 0.28;
        float play = sd_triangle(p, vec2(-r * 0.6, -r * 0.75), vec2(-r * 0.6, r * 0.75), vec2(r * 0.8, 0.0));
        c = mix(c, vec3(1.0), cover(play) * 0.85);
        a = cover(sd_round_box(p, half_size, min(min(half_size.x, half_size.y) * 0.1, 12.0)));
        color = vec4(c, color.a);
    } else if (shape == 15) {
        float ang = atan(p.y, p.x);
        float r = length(p) / min(half_size.x, half_size.y);
        float wedge = smoothstep(-0.15, 0.15, sin(ang * 12.0));
        a = wedge * smoothstep(1.0, 0.6, r);
    } else if (shape == 16) {
        float r = min(half_size.x, half_size.y);
        vec2 q = abs(p);
        float d = abs(q.x - q.y) * 0.7071 - r * 0.13;
        d = max(d, max(q.x, q.y) - r * 0.75);
        a = cover(d);
    } else if (shape == 17) {
        float r = min(half_size.x, half_size.y);
        vec2 q = p / r;
        float body = length(vec2(q.x * 1.25, q.y + 0.3)) - 0.62;
        float tip = sd_triangle(q, vec2(-0.55, -0.15), vec2(0.55, -0.15), vec2(0.1, 0.95));
        float d = min(body, tip) * r;
        a = cover(d);
        float inner = min(length(vec2(q.x * 1.4, q.y + 0.38)) - 0.32, sd_triangle(q, vec2(-0.3, -0.35), vec2(0.3, -0.35), vec2(0.05, 0.35)));
        if (inner < 0.0) color.rgb = mix(color.rgb, vec3(1.0, 0.88, 0.3), 0.85);
    } else if (shape == 18) {
        float r = min(half_size.x, half_size.y);
        float ang = atan(p.y, p.x);
        float k = mod(ang + PI / 6.0, PI / 3.0) - PI / 6.0;
        vec2 q = vec2(cos(k), sin(k)) * length(p);
        float arm = max(abs(q.y) - r * 0.08, q.x - r * 0.92);
        vec2 b = q - vec2(r * 0.52, 0.0);
        b.y = abs(b.y);
        vec2 dir = vec2(0.5, 0.866);
        float twig = length(b - dir * clamp(dot(b, dir), 0.0, r * 0.32)) - r * 0.07;
        a = cover(min(min(arm, twig), length(p) - r * 0.16));
    } else if (shape == 19) {
        float r = min(half_size.x, half_size.y);
        float ang = atan(p.x, p.y);
        float rr = r * mix(0.78, 1.0, 0.5 + 0.5 * cos(12.0 * ang));
        a = cover(length(p) - rr);
        if (length(p) < r * 0.66) color.rgb *= 1.12;
    } else if (shape == 20) {
        a = cover(sd_triangle(p, vec2(-half_size.x, -half_size.y), vec2(0.0, half_size.y), vec2(half_size.x, -half_size.y)));
    } else if (shape == 13) {
        float r = length((v_uv - 0.5) * vec2(1.0, 1.3));
        a = smoothstep(0.25, 0.85, r) * clamp(fill * 2.2, 0.0, 1.0);
        o_color = vec4(color.rgb, a);
        return;
    }
    o_color = vec4(color.rgb, color.a * a);
    if (o_color.a <= 0.002) discard;
}
