#include "runtime/canvas.h"

namespace korv {

// Interim: the primitives land with the renderer work; until then the Canvas only clears.
void Canvas::begin_frame() {
  color_ = c_white;
  alpha_ = 1;
  blend_ = Blend::Normal;
  halign_ = HAlign::Left;
  valign_ = VAlign::Top;
  backend_->begin_frame();
}
void Canvas::end_frame() { backend_->end_frame(); }
void Canvas::set_view(double ox, double oy, double roll_deg) {
  view_x_ = ox;
  view_y_ = oy;
  view_roll_ = roll_deg;
}
void Canvas::clear(Color c) { backend_->clear(c); }
void Canvas::rect(double, double, double, double, bool) {}
void Canvas::rect_gradient(double, double, double, double, Color, Color, double, double) {}
void Canvas::rect_corners(double, double, double, double, Color, Color, Color, Color, bool) {}
void Canvas::triangle(double, double, double, double, double, double, bool) {}
void Canvas::triangle_colored(double, double, double, double, double, double, Color, Color, Color, bool) {}
void Canvas::line(double, double, double, double, double) {}
void Canvas::line_colored(double, double, double, double, double, Color, Color) {}
void Canvas::circle(double, double, double, bool) {}
void Canvas::circle_colored(double, double, double, Color, Color, bool) {}
void Canvas::ellipse(double, double, double, double, bool) {}
void Canvas::point(double, double) {}
void Canvas::triangles(const Vertex*, int, const Image*) {}
void Canvas::sprite(const Sprite*, double, double, double, double, double, double, Color, double) {}
void Canvas::sprite_stretched(const Sprite*, double, double, double, double, double, Color, double) {}
void Canvas::sprite_tiled(const Sprite*, double, double, double, Color, double) {}
void Canvas::sprite_part(const Sprite*, double, int, int, int, int, double, double, double, double, Color, double) {}
void Canvas::image(const Image*, double, double, double, double, Color, double) {}
void Canvas::text(double, double, const std::string&, double, double) {}
void Canvas::text_transformed(double, double, const std::string&, double, double, double, double, double) {}
void Canvas::text_colored(double, double, const std::string&, Color, Color, Color, Color, double, double, double,
                          double, double, double) {}
double Canvas::text_width(const std::string&, double, double) const { return 0; }
double Canvas::text_height(const std::string&, double, double) const { return 0; }

}  // namespace korv
