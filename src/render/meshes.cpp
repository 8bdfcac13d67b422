/*
 * Generates each primitive by adding vertices to a Builder, joining them into triangles by index
 * and closing with finish(). Box, plane and quad are made of flat quads, sphere and capsule are
 * profiles turned around the y axis by revolve(), and the cylinder is assembled by hand because
 * its rims need two normals. No shape has to list its corners in the right winding order:
 * triangle() settles that from an outward direction.
 */
#include "render/meshes.hpp"

#include <cmath>
#include <glm/gtc/constants.hpp>

namespace fr {

namespace {

// Sides around and rings from pole to pole; rings stay even, as a capsule's caps take half each.
struct Resolution {
    int sides, rings;
};

// Coarse is returned after the switch, so a value outside the enum also gets a usable resolution.
constexpr Resolution resolution(MeshDetail detail) {
    switch (detail) {
        case MeshDetail::Fine:
            return {24, 12};
        case MeshDetail::Medium:
            return {12, 6};
        case MeshDetail::Coarse:
            break;
    }
    return {8, 4};
}

// Collects one mesh. Vertices must be added before the triangles that use them, since triangle()
// reads their positions, and finish() comes last because it moves the mesh out.
struct Builder {
    MeshData mesh;

    // The normal may have any length except zero, as normalize divides by it. Indices are 16-bit,
    // which limits a mesh to 65536 vertices; the fine capsule, with 14 rows of 25, uses 350.
    std::uint16_t vertex(glm::vec3 p, glm::vec3 n) {
        mesh.vertices.push_back({p, glm::normalize(n)});
        return static_cast<std::uint16_t>(mesh.vertices.size() - 1);
    }
    // A triangle whose winding agrees with `outward` (clockwise as seen from outside).
    void triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c, glm::vec3 outward) {
        const glm::vec3 pa = mesh.vertices[a].position, pb = mesh.vertices[b].position,
                        pc = mesh.vertices[c].position;
        // The cross product must point to the outward side; when it points away, swapping two
        // corners reverses the winding. Only the sign matters, so outward need not be a unit
        // vector.
        if (glm::dot(glm::cross(pb - pa, pc - pa), outward) < 0) std::swap(b, c);
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }
    // The corners must follow each other around the edge, in either direction, because the quad is
    // cut along a-c. Each quad gets four vertices of its own, so neighbouring faces keep separate
    // flat normals and a hard edge.
    void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
        auto ia = vertex(a, n), ib = vertex(b, n), ic = vertex(c, n), id = vertex(d, n);
        triangle(ia, ib, ic, n);
        triangle(ia, ic, id, n);
    }
    MeshData finish() {
        // Measured from the origin, not from the mesh's centre; the unit box gives the square root
        // of 0.75, about 0.866.
        for (auto& v : mesh.vertices)
            mesh.bounding_radius = std::max(mesh.bounding_radius, glm::length(v.position));
        return std::move(mesh);
    }
};

MeshData box() {
    Builder b;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            glm::vec3 n(0), u(0), v(0);
            n[axis] = sign;
            // The other two axes follow cyclically: for axis 1 (y), u runs along z and v along x.
            // The face's handedness changes with the sign, which triangle() evens out.
            u[(axis + 1) % 3] = h;
            v[(axis + 2) % 3] = h;
            const glm::vec3 c = n * h;
            b.quad(c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
    }
    return b.finish();
}

// A surface of revolution about y: profile points (radius, y) from bottom to top, with smooth normals
// taken from the profile's own normals.
MeshData revolve(const std::vector<glm::vec2>& profile, const std::vector<glm::vec2>& normals, int sides) {
    Builder b;
    const int rows = static_cast<int>(profile.size());
    for (int r = 0; r < rows; ++r) {
        // A ring of radius ~0 is a pole: one exact point, so its triangles are fans, not slivers.
        const float radius = profile[r].x < 1e-5f ? 0.0f : profile[r].x;
        // The last column repeats the first after a full turn, so 24 sides make 25 vertices per
        // row and column s + 1 needs no wrapping.
        for (int s = 0; s <= sides; ++s) {
            const float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(sides);
            const glm::vec3 dir(std::cos(a), 0, std::sin(a));
            b.vertex(dir * radius + glm::vec3(0, profile[r].y, 0),
                     dir * normals[r].x + glm::vec3(0, normals[r].y, 0));
        }
    }
    const int stride = sides + 1;
    for (int r = 0; r + 1 < rows; ++r) {
        for (int s = 0; s < sides; ++s) {
            // i0 and i1 lie on the lower row, i2 and i3 above them. With 8 sides the stride is 9,
            // so r = 1 and s = 2 give 11, 12, 20 and 21.
            auto i0 = static_cast<std::uint16_t>(r * stride + s), i1 = static_cast<std::uint16_t>(i0 + 1);
            auto i2 = static_cast<std::uint16_t>(i0 + stride), i3 = static_cast<std::uint16_t>(i1 + stride);
            const glm::vec3 mid = (b.mesh.vertices[i0].position + b.mesh.vertices[i3].position) * 0.5f;
            const glm::vec3 out = (b.mesh.vertices[i0].normal + b.mesh.vertices[i3].normal);
            // The sum of two opposite corners' normals points out of the cell. Should they cancel,
            // the cell's midpoint, seen from the origin, stands in.
            const glm::vec3 outward = glm::length(out) > 1e-4f ? out : mid;
            // The exact comparison works because a pole's radius was set to exactly 0 above, which
            // makes its whole row one point. One of the cell's two triangles would then have no
            // area, so only the other is added.
            if (b.mesh.vertices[i0].position == b.mesh.vertices[i1].position) {
                b.triangle(i0, i3, i2, outward);  // pole row
            } else if (b.mesh.vertices[i2].position == b.mesh.vertices[i3].position) {
                b.triangle(i0, i1, i2, outward);
            } else {
                b.triangle(i0, i1, i3, outward);
                b.triangle(i0, i3, i2, outward);
            }
        }
    }
    return b.finish();
}

// Half-sphere rings from the equator towards a pole (sign +1 top, -1 bottom), shifted by y_offset.
void cap_rings(std::vector<glm::vec2>& p, std::vector<glm::vec2>& n, float radius, float y_offset, float sign,
               int rings) {
    // Rings must be even and at least 2: an odd count would lose one here, and a half of 0 would
    // divide by zero below. Four rings give angles of 0, 45 and 90 degrees.
    const int half = rings / 2;
    for (int i = 0; i <= half; ++i) {
        const float a = glm::half_pi<float>() * static_cast<float>(i) / half;
        p.push_back({radius * std::cos(a), y_offset + sign * radius * std::sin(a)});
        // The normal leaves out y_offset, since shifting the cap does not change which way its
        // surface faces.
        n.push_back({std::cos(a), sign * std::sin(a)});
    }
}

MeshData sphere(Resolution res) {
    std::vector<glm::vec2> p, n;
    for (int i = 0; i <= res.rings; ++i) {
        // Runs from -90 to +90 degrees, so the profile goes bottom to top as revolve() expects; 4
        // rings make 5 rows, both poles included.
        const float a =
            -glm::half_pi<float>() + glm::pi<float>() * static_cast<float>(i) / static_cast<float>(res.rings);
        p.push_back({0.5f * std::cos(a), 0.5f * std::sin(a)});
        n.push_back({std::cos(a), std::sin(a)});
    }
    return revolve(p, n, res.sides);
}

MeshData capsule(Resolution res) {
    std::vector<glm::vec2> p, n;
    std::vector<glm::vec2> bottom_p, bottom_n;
    cap_rings(bottom_p, bottom_n, 0.5f, -0.5f, -1.0f, res.rings);
    // cap_rings() runs from equator to pole, so the bottom cap is added backwards to keep the
    // profile rising. The two equators, at y -0.5 and 0.5, end up next to each other and form the
    // straight side.
    for (int i = static_cast<int>(bottom_p.size()) - 1; i >= 0; --i) {
        p.push_back(bottom_p[i]);
        n.push_back(bottom_n[i]);
    }
    cap_rings(p, n, 0.5f, 0.5f, 1.0f, res.rings);
    return revolve(p, n, res.sides);
}

MeshData cylinder(Resolution res) {
    Builder b;
    // Side with smooth normals, caps flat; each ring's vertices are shared by the triangles around them,
    // so the vertex program runs once per corner, not once per triangle corner.
    const int n = res.sides;
    auto direction = [n](int s) {
        // The wrap makes direction(n) exactly direction(0), so the callers may ask for s + 1 on
        // the last side.
        const float a = glm::two_pi<float>() * static_cast<float>(s % n) / static_cast<float>(n);
        return glm::vec3(std::cos(a), 0, std::sin(a));
    };
    const auto side = static_cast<std::uint16_t>(b.mesh.vertices.size());
    for (int s = 0; s < n; ++s) {
        b.vertex(direction(s) * 0.5f + glm::vec3(0, -1, 0), direction(s));
        b.vertex(direction(s) * 0.5f + glm::vec3(0, 1, 0), direction(s));
    }
    for (int s = 0; s < n; ++s) {
        // Bottom vertices have even places and top ones odd. With 8 sides the last side, s = 7,
        // joins 14 and 15 back to 0 and 1.
        const auto i0 = static_cast<std::uint16_t>(side + 2 * s), i3 = static_cast<std::uint16_t>(i0 + 1);
        const auto i1 = static_cast<std::uint16_t>(side + 2 * ((s + 1) % n)),
                   i2 = static_cast<std::uint16_t>(i1 + 1);
        const glm::vec3 out = direction(s) + direction(s + 1);
        b.triangle(i0, i1, i2, out);
        b.triangle(i0, i2, i3, out);
    }
    for (float y : {-1.0f, 1.0f}) {
        const glm::vec3 up(0, y, 0);
        const auto centre = b.vertex(up, up);
        // The rim is added again for the cap, since the side's vertices carry horizontal normals
        // and sharing them would shade the edge as if it were round.
        for (int s = 0; s < n; ++s) b.vertex(direction(s) * 0.5f + up, up);
        for (int s = 0; s < n; ++s) {
            // With 8 sides the first cap's centre is vertex 16 and its rim 17 to 24, so the last
            // triangle wraps to 16, 24, 17.
            b.triangle(centre, static_cast<std::uint16_t>(centre + 1 + s),
                       static_cast<std::uint16_t>(centre + 1 + (s + 1) % n), up);
        }
    }
    return b.finish();
}

MeshData plane() {
    Builder b;
    b.quad({-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {0, 1, 0});
    return b.finish();
}

MeshData quad() {
    Builder b;
    b.quad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
    return b.finish();
}

}  // namespace

MeshDetail mesh_detail_for(float radius_px) {
    if (radius_px >= 64.0f) return MeshDetail::Fine;
    if (radius_px >= 20.0f) return MeshDetail::Medium;
    return MeshDetail::Coarse;  // also NaN: a shape of no size on screen
}

// The detail level matters only to the round shapes. None gives an empty mesh with a bounding
// radius of 0.
MeshData make_mesh(MeshShape shape, MeshDetail detail) {
    const Resolution res = resolution(detail);
    switch (shape) {
        case MeshShape::Box:
            return box();
        case MeshShape::Sphere:
            return sphere(res);
        case MeshShape::Cylinder:
            return cylinder(res);
        case MeshShape::Capsule:
        case MeshShape::Named:
            return capsule(res);
        case MeshShape::Plane:
            return plane();
        case MeshShape::Quad:
            return quad();
        case MeshShape::None:
            break;
    }
    return {};
}

}  // namespace fr
