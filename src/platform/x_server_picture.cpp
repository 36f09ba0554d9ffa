#include "platform/x_server_picture.h"

#ifdef KORV_X_PICTURE

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "runtime/canvas.h"

namespace korv::platform {

namespace {

// Errors the server sends back while the shared memory is attached: a server on another
// machine cannot reach it.
bool g_refused = false;
int note_refusal(Display*, XErrorEvent*) {
  g_refused = true;
  return 0;
}

// Each kept light unused this many frames is let go in the server too.
constexpr long kUnusedFrames = 120;

// A frame's changed parts up to this many pixels in all (64 KB) are sent in the requests.
constexpr long kCopiedPixels = 16384;

// A colour laid out as the picture's pixels (X, R, G, B from the top byte down) for the
// server, which takes 16 bits a channel and uses the top 8: v * 257 gives back v.
XRenderColor colour16(std::uint32_t pixel, unsigned alpha) {
  XRenderColor c;
  c.red = static_cast<unsigned short>(((pixel >> 16) & 0xff) * 257);
  c.green = static_cast<unsigned short>(((pixel >> 8) & 0xff) * 257);
  c.blue = static_cast<unsigned short>((pixel & 0xff) * 257);
  c.alpha = static_cast<unsigned short>(alpha * 257);
  return c;
}

}  // namespace

struct XServerPicture::X {
  Display* d = nullptr;
  ::Window win = 0;
  int depth = 0;
  std::vector<SDL_Rect> parts;  // show()'s changed parts, clipped to the picture
  XRenderPictFormat* format = nullptr;
  XShmSegmentInfo shm{};
  XImage* image = nullptr;
  GC gc = nullptr;
  Pixmap frame_pm = 0;
  Picture frame = 0, window = 0;
  // The kept picture under the menu's grain, as last sent.
  Pixmap kept_pm = 0;
  Picture kept = 0;
  std::uint64_t kept_version = 0;
  struct Lit {
    Pixmap pm = 0;
    Picture pic = 0;
    long last_used = 0;
  };
  std::unordered_map<std::uint64_t, Lit> lights;
  long frame_no = 0;
  SDL_Rect scaled_for{0, 0, 0, 0};  // the letterbox the frame's transform is set for

  ~X() {
    if (!d) return;
    for (auto& [id, l] : lights) {
      XRenderFreePicture(d, l.pic);
      XFreePixmap(d, l.pm);
    }
    if (kept) XRenderFreePicture(d, kept);
    if (kept_pm) XFreePixmap(d, kept_pm);
    if (window) XRenderFreePicture(d, window);
    if (frame) XRenderFreePicture(d, frame);
    if (frame_pm) XFreePixmap(d, frame_pm);
    if (gc) XFreeGC(d, gc);
    if (image) {
      XShmDetach(d, &shm);
      XSync(d, False);
      image->data = nullptr;
      XDestroyImage(image);
    }
    if (shm.shmaddr) shmdt(shm.shmaddr);
  }

  Picture picture_of(Pixmap pm) const {
    XRenderPictureAttributes pa{};
    pa.repeat = RepeatPad;  // sampled between pixels at the edge, the edge's own colour
    return XRenderCreatePicture(d, pm, format, CPRepeat, &pa);
  }

  // The shared memory's pixels into `pm`, the part [x, x + w) x [y, y + h).
  void put(Drawable pm, int x, int y, int w, int h) {
    XShmPutImage(d, pm, gc, image, x, y, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), False);
  }
  // The same, the pixels copied into the request: the memory may be drawn into again at
  // once, with no wait for the server.
  void put_copied(Drawable pm, int x, int y, int w, int h) {
    XImage copy = *image;
    copy.obdata = nullptr;  // a plain image over the same bytes, not the shared one
    XPutImage(d, pm, gc, &copy, x, y, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
  }

  // `rows` of w pixels, 4 bytes each, sent through the shared memory into a new pixmap.
  Pixmap upload(const std::uint32_t* px, int w, int h) {
    Pixmap pm = XCreatePixmap(d, win, static_cast<unsigned>(w), static_cast<unsigned>(h), static_cast<unsigned>(depth));
    for (int y = 0; y < h; ++y)
      std::memcpy(image->data + static_cast<long>(y) * image->bytes_per_line, px + static_cast<long>(y) * w,
                  static_cast<std::size_t>(w) * 4);
    put(pm, 0, 0, w, h);
    return pm;
  }

  void set_scale(const SDL_Rect& v) {
    if (v.x == scaled_for.x && v.y == scaled_for.y && v.w == scaled_for.w && v.h == scaled_for.h) return;
    scaled_for = v;
    XTransform t{};
    t.matrix[0][0] = XDoubleToFixed(static_cast<double>(kScreenWidth) / v.w);
    t.matrix[1][1] = XDoubleToFixed(static_cast<double>(kScreenHeight) / v.h);
    t.matrix[2][2] = XDoubleToFixed(1);
    XRenderSetPictureTransform(d, frame, &t);
    // A whole factor repeats each pixel as a square, as sharp as the picture; any other
    // samples between pixels.
    const bool whole = v.w % kScreenWidth == 0 && v.h % kScreenHeight == 0 && v.w / kScreenWidth == v.h / kScreenHeight;
    XRenderSetPictureFilter(d, frame, whole ? FilterNearest : FilterBilinear, nullptr, 0);
  }

  // The frame's part `r` (none: all of it) into the window's letterbox `v`.
  void present(const SDL_Rect* r, const SDL_Rect& v) {
    int dx0 = v.x, dy0 = v.y, dx1 = v.x + v.w, dy1 = v.y + v.h;
    if (r) {
      // What the part covers in the window, a pixel more on each side for the sampling
      // between pixels.
      const double sx = static_cast<double>(v.w) / kScreenWidth, sy = static_cast<double>(v.h) / kScreenHeight;
      dx0 = std::max(dx0, v.x + static_cast<int>(std::floor(r->x * sx)) - 1);
      dy0 = std::max(dy0, v.y + static_cast<int>(std::floor(r->y * sy)) - 1);
      dx1 = std::min(dx1, v.x + static_cast<int>(std::ceil((r->x + r->w) * sx)) + 1);
      dy1 = std::min(dy1, v.y + static_cast<int>(std::ceil((r->y + r->h) * sy)) + 1);
    }
    if (dx1 <= dx0 || dy1 <= dy0) return;
    XRenderComposite(d, PictOpSrc, frame, 0, window, dx0 - v.x, dy0 - v.y, 0, 0, dx0, dy0,
                     static_cast<unsigned>(dx1 - dx0), static_cast<unsigned>(dy1 - dy0));
  }

  void bars(const SDL_Rect& v, int ww, int wh) {
    const XRenderColor black{0, 0, 0, 0xffff};
    const XRectangle all[4] = {
        {0, 0, static_cast<unsigned short>(ww), static_cast<unsigned short>(std::max(0, v.y))},
        {0, static_cast<short>(v.y + v.h), static_cast<unsigned short>(ww), static_cast<unsigned short>(std::max(0, wh - v.y - v.h))},
        {0, static_cast<short>(v.y), static_cast<unsigned short>(std::max(0, v.x)), static_cast<unsigned short>(v.h)},
        {static_cast<short>(v.x + v.w), static_cast<short>(v.y), static_cast<unsigned short>(std::max(0, ww - v.x - v.w)),
         static_cast<unsigned short>(v.h)}};
    XRectangle some[4];
    int n = 0;
    for (const XRectangle& b : all)
      if (b.width > 0 && b.height > 0) some[n++] = b;
    if (n > 0) XRenderFillRectangles(d, PictOpSrc, window, &black, some, n);
  }
};

XServerPicture::XServerPicture(std::unique_ptr<X> x) : x_(std::move(x)) {}

XServerPicture::~XServerPicture() {
  if (surface_) SDL_FreeSurface(surface_);
}

std::unique_ptr<XServerPicture> XServerPicture::open(SDL_Window* window) {
  const char* off = std::getenv("KORV_X_PICTURE");
  if (off && std::string(off) == "0") return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return open_on(info.info.x11.display, info.info.x11.window);
}

std::unique_ptr<XServerPicture> XServerPicture::open_on(void* display, unsigned long window) {
  Display* d = static_cast<Display*>(display);
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!d || !XShmQueryExtension(d) || !XRenderQueryExtension(d, &event_base, &error_base) ||
      !XRenderQueryVersion(d, &major, &minor) || (major == 0 && minor < 10))  // pad repeat: 0.10
    return nullptr;
  XWindowAttributes wa{};
  if (!XGetWindowAttributes(d, window, &wa) || wa.depth != 24) return nullptr;
  auto x = std::make_unique<X>();
  x->d = d;
  x->win = window;
  x->depth = wa.depth;
  x->format = XRenderFindVisualFormat(d, wa.visual);
  if (!x->format) return nullptr;
  x->image = XShmCreateImage(d, wa.visual, static_cast<unsigned>(wa.depth), ZPixmap, nullptr, &x->shm, kScreenWidth,
                             kScreenHeight);
  if (!x->image) return nullptr;
  // The rasterizer draws bytes B, G, R and a fourth left alone.
  if (x->image->bits_per_pixel != 32 || x->image->byte_order != LSBFirst || x->image->red_mask != 0xff0000 ||
      x->image->green_mask != 0xff00 || x->image->blue_mask != 0xff || x->image->bytes_per_line % 4 != 0)
    return nullptr;
  x->shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(x->image->bytes_per_line) * kScreenHeight, IPC_CREAT | 0600);
  if (x->shm.shmid < 0) return nullptr;
  void* at = shmat(x->shm.shmid, nullptr, 0);
  if (at == reinterpret_cast<void*>(-1)) {
    shmctl(x->shm.shmid, IPC_RMID, nullptr);
    return nullptr;
  }
  x->shm.shmaddr = x->image->data = static_cast<char*>(at);
  x->shm.readOnly = False;
  XSync(d, False);
  g_refused = false;
  auto* before = XSetErrorHandler(note_refusal);
  const bool attached = XShmAttach(d, &x->shm);
  XSync(d, False);
  XSetErrorHandler(before);
  // Gone as soon as both sides let go of it, even if this process is killed.
  shmctl(x->shm.shmid, IPC_RMID, nullptr);
  if (!attached || g_refused) {
    x->image->data = nullptr;
    XDestroyImage(x->image);
    x->image = nullptr;
    return nullptr;
  }
  x->gc = XCreateGC(d, window, 0, nullptr);
  x->frame_pm = XCreatePixmap(d, window, kScreenWidth, kScreenHeight, static_cast<unsigned>(wa.depth));
  x->frame = x->picture_of(x->frame_pm);
  x->window = XRenderCreatePicture(d, window, x->format, 0, nullptr);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(x->image->data, kScreenWidth, kScreenHeight, 32,
                                                      x->image->bytes_per_line, SDL_PIXELFORMAT_RGB888);
  if (!s) return nullptr;
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
  std::unique_ptr<XServerPicture> p(new XServerPicture(std::move(x)));
  p->surface_ = s;
  return p;
}

void XServerPicture::show(const std::vector<SDL_Rect>& changed, bool whole, const SDL_Rect& v, int ww, int wh) {
  X& x = *x_;
  ++x.frame_no;
  // The changed parts that lie on the picture.
  x.parts.clear();
  long area = 0;
  for (const SDL_Rect& r : changed) {
    const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    const int x1 = std::min(kScreenWidth, r.x + r.w), y1 = std::min(kScreenHeight, r.y + r.h);
    if (x1 <= x0 || y1 <= y0) continue;
    x.parts.push_back({x0, y0, x1 - x0, y1 - y0});
    area += static_cast<long>(x1 - x0) * (y1 - y0);
  }
  // A few small parts (a battle left alone: the turn's arrow) go in the requests
  // themselves, which spares the frame a round trip to the server; bigger ones through the
  // shared memory, which the server must have read before it is drawn into again.
  const bool copied = area <= kCopiedPixels;
  for (const SDL_Rect& p : x.parts) {
    if (copied)
      x.put_copied(x.frame_pm, p.x, p.y, p.w, p.h);
    else
      x.put(x.frame_pm, p.x, p.y, p.w, p.h);
  }
  x.set_scale(v);
  if (whole) {
    x.bars(v, ww, wh);
    x.present(nullptr, v);
  } else {
    for (const SDL_Rect& r : changed) x.present(&r, v);
  }
  if (copied) {
    XFlush(x.d);
  } else {
    // The memory is drawn into again for the next frame: the server has read it first.
    XSync(x.d, False);
  }
}

bool XServerPicture::compose(const std::uint32_t* kept, std::uint64_t kept_version,
                             const std::vector<Raster::Step>& plan, const SDL_Rect& v, int ww, int wh) {
  X& x = *x_;
  for (const Raster::Step& s : plan) {
    switch (s.kind) {
      case Raster::Step::Fill:
        // Black over, or opaque: the server's rounding is the rasterizer's. Any other
        // colour's premultiplying rounds once more.
        if ((s.colour & 0x00ffffffu) != 0 && (s.colour >> 24) != 255) return false;
        break;
      case Raster::Step::KeptLight:
        if (!s.light || s.light->key.w <= 0 || s.light->key.h <= 0 || s.light->key.w > kScreenWidth ||
            s.light->key.h > kScreenHeight)
          return false;
        break;
      case Raster::Step::Flat: break;
    }
  }
  ++x.frame_no;
  // What the server lacks, sent once through the shared memory.
  if (!x.kept || x.kept_version != kept_version) {
    if (x.kept) XRenderFreePicture(x.d, x.kept);
    if (x.kept_pm) XFreePixmap(x.d, x.kept_pm);
    x.kept_pm = x.upload(kept, kScreenWidth, kScreenHeight);
    x.kept = x.picture_of(x.kept_pm);
    x.kept_version = kept_version;
    XSync(x.d, False);
  }
  std::vector<std::uint32_t> spread;
  for (const Raster::Step& s : plan) {
    if (s.kind != Raster::Step::KeptLight) continue;
    X::Lit& l = x.lights[s.light->id];
    l.last_used = x.frame_no;
    if (l.pic) continue;
    const Raster::Light& light = *s.light;
    const int w = light.key.w, h = light.key.h;
    spread.resize(static_cast<std::size_t>(w) * h);
    if (light.grey) {
      for (std::size_t i = 0; i < spread.size(); ++i) spread[i] = light.bytes[i] * 0x010101u;
    } else {
      std::memcpy(spread.data(), light.bytes.data(), spread.size() * 4);
    }
    l.pm = x.upload(spread.data(), w, h);
    l.pic = x.picture_of(l.pm);
    XSync(x.d, False);
  }
  // The frame: the kept picture, then each step in order (saturating adds sum alike in
  // any order, so the server's one at a time is the rasterizer's all at once).
  XRenderComposite(x.d, PictOpSrc, x.kept, 0, x.frame, 0, 0, 0, 0, 0, 0, kScreenWidth, kScreenHeight);
  for (const Raster::Step& s : plan) {
    const int x0 = std::max(0, s.x0), y0 = std::max(0, s.y0);
    const int x1 = std::min(kScreenWidth, s.x1), y1 = std::min(kScreenHeight, s.y1);
    if (x1 <= x0 || y1 <= y0) continue;
    const auto w = static_cast<unsigned>(x1 - x0), h = static_cast<unsigned>(y1 - y0);
    switch (s.kind) {
      case Raster::Step::KeptLight:
        XRenderComposite(x.d, PictOpAdd, x.lights[s.light->id].pic, 0, x.frame, x0 - s.lx, y0 - s.ly, 0, 0, x0, y0, w,
                         h);
        break;
      case Raster::Step::Flat: {
        const XRenderColor c = colour16(s.colour, 0);
        XRenderFillRectangle(x.d, PictOpAdd, x.frame, &c, x0, y0, w, h);
        break;
      }
      case Raster::Step::Fill: {
        const XRenderColor c = colour16(s.colour, s.colour >> 24);
        XRenderFillRectangle(x.d, (s.colour >> 24) == 255 ? PictOpSrc : PictOpOver, x.frame, &c, x0, y0, w, h);
        break;
      }
    }
  }
  for (auto it = x.lights.begin(); it != x.lights.end();) {
    if (x.frame_no - it->second.last_used > kUnusedFrames) {
      XRenderFreePicture(x.d, it->second.pic);
      XFreePixmap(x.d, it->second.pm);
      it = x.lights.erase(it);
    } else {
      ++it;
    }
  }
  x.set_scale(v);
  x.bars(v, ww, wh);
  x.present(nullptr, v);
  XSync(x.d, False);
  return true;
}

std::vector<std::uint32_t> XServerPicture::read_frame() const {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  XImage* img = XGetImage(x_->d, x_->frame_pm, 0, 0, kScreenWidth, kScreenHeight, AllPlanes, ZPixmap);
  if (!img) return {};
  for (int y = 0; y < kScreenHeight; ++y)
    for (int xx = 0; xx < kScreenWidth; ++xx)
      out[static_cast<std::size_t>(y) * kScreenWidth + xx] = static_cast<std::uint32_t>(XGetPixel(img, xx, y)) & 0xffffffu;
  XDestroyImage(img);
  return out;
}

}  // namespace korv::platform

#else  // no X11 in this build: SDL's own window surface always serves

namespace korv::platform {

struct XServerPicture::X {};
XServerPicture::XServerPicture(std::unique_ptr<X> x) : x_(std::move(x)) {}
XServerPicture::~XServerPicture() = default;
std::unique_ptr<XServerPicture> XServerPicture::open(SDL_Window*) { return nullptr; }
std::unique_ptr<XServerPicture> XServerPicture::open_on(void*, unsigned long) { return nullptr; }
void XServerPicture::show(const std::vector<SDL_Rect>&, bool, const SDL_Rect&, int, int) {}
bool XServerPicture::compose(const std::uint32_t*, std::uint64_t, const std::vector<Raster::Step>&, const SDL_Rect&, int,
                             int) {
  return false;
}
std::vector<std::uint32_t> XServerPicture::read_frame() const { return {}; }

}  // namespace korv::platform

#endif
