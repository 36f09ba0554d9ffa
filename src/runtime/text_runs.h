// The triangles of the texts a Canvas drew lately, kept by everything that shapes them (the
// font, the string, its place, colours, opacity, alignment, scale, turn and the view), so
// a text drawn again just as it was is copied rather than laid out glyph by glyph: most
// of a screen's texts, the battle's read-outs and every menu's labels, stay the same
// from frame to frame. A text that only moved (the credits' lines rising) takes its
// shape, kept apart from its place, and only its corners are placed again.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/color.h"
#include "runtime/image.h"

namespace korv {

struct Vertex;

class TextRuns {
 public:
  // Everything a text's triangles depend on.
  struct Key {
    std::uint64_t atlas = 0, letters = 0;  // the font's two pages (uids outlive a font let go)
    double x = 0, y = 0, alpha = 0, xscale = 0, yscale = 0, angle = 0, sep = 0, wrap = 0;
    double view_x = 0, view_y = 0, view_roll = 0;
    Color corners[4];
    std::uint8_t halign = 0, valign = 0;
    std::string text;
    bool operator==(const Key& o) const;
    std::uint64_t hash() const;
    // The same, leaving out the place (x, y).
    bool same_shape(const Key& o) const;
    std::uint64_t shape_hash() const;
  };
  // A text's quads, six vertices each, in the order they are drawn; `pages` says for each
  // quad whether it samples the font's letters page rather than its atlas.
  struct Run {
    Key key;
    std::vector<Vertex> vertices;
    std::vector<std::uint8_t> pages;
    long used = -1;
    // New whenever the run is given to a text to be filled: two runs with the same stamp
    // hold the same vertices.
    std::uint64_t stamp = 0;
    // Every quad on the same page (that one: 0 or 1), or -1: a text drawn again finds its
    // page here, without reading `pages`.
    int one_page = -1;
  };

  TextRuns();
  ~TextRuns();
  TextRuns(const TextRuns&) = delete;
  TextRuns& operator=(const TextRuns&) = delete;

  // The run kept for `key` (kept: true), or else a run given to it with a new stamp, to
  // be emptied and filled, in the place of the one of its two that was drawn longest ago
  // (its vertices still there). `frame` counts the Canvas's frames.
  Run& lookup(const Key& key, long frame, bool& kept);
  // A text's shape: its run laid out somewhere, and for each vertex where it lies from
  // the text's place before the turn and the view (x and y as the layout adds them to it).
  struct Shape {
    Run run;
    std::vector<double> offsets;  // two a vertex
  };
  // The shape kept for `key` whatever its place, or null; `frame` as for lookup.
  const Shape* shape(const Key& key, long frame);
  // Keeps the shape of a run just laid out (`offsets` two a vertex).
  void keep_shape(const Run& run, const std::vector<double>& offsets, long frame);

  // Runs unused for long give their memory back; the texts drawn since the last call are
  // the order the next frame's lookups try first.
  void end_frame(long frame);

 private:
  std::vector<Run> slots_;  // two ways per hash: slots 2h and 2h + 1 of the set h
  // The slots the last frame's lookups found or filled, in the order they were made, and
  // this frame's so far: a screen draws its texts in the same order frame after frame, so
  // the n-th lookup of a frame tries the last frame's n-th run with one comparison before
  // it works out the key's hash.
  std::vector<std::uint32_t> order_, next_order_;
  std::vector<Shape> shapes_;  // one a shape hash
};

}  // namespace korv
