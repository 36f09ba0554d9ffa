// The browser build's files: found inside the web folder only, the compressed sibling sent
// when the browser takes it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "server/web_files.h"

namespace korv::server {
namespace {

namespace fs = std::filesystem;

struct WebFolder : ::testing::Test {
  fs::path top, root;
  void SetUp() override {
    top = fs::temp_directory_path() / ("korv-web-" + std::to_string(getpid()));
    root = top / "dist";
    fs::create_directories(root / "sub");
    for (const char* f : {"index.html", "index.wasm", "index.wasm.br", "index.wasm.gz", "index.js", "index.js.gz",
                          "sub/index.html", ".hidden"})
      std::ofstream(root / f) << f;
    std::ofstream(top / "secret.txt") << "secret";
    fs::create_symlink(top / "secret.txt", root / "link.txt");
    fs::create_directory_symlink(top, root / "up");
  }
  void TearDown() override { fs::remove_all(top); }
  std::string served(const char* target, const char* accept = "") {
    WebFile f = resolve_web_file(root, target, accept);
    return f.status == 200 ? f.path.lexically_relative(fs::canonical(root)).string() + " " + f.content_encoding
                           : std::to_string(f.status);
  }
};

TEST_F(WebFolder, ServesInsideTheFolderOnly) {
  struct Case {
    const char* target;
    const char* want;
  } cases[] = {
      {"/", "index.html "},
      {"/index.html?v=3", "index.html "},
      {"/sub/", "sub/index.html "},
      {"/sub", "sub/index.html "},
      {"/index%2ejs", "index.js "},      // an encoded letter is a letter
      {"/missing.js", "404"},
      {"/../secret.txt", "400"},
      {"/sub/../../secret.txt", "400"},
      {"/%2e%2e/secret.txt", "400"},     // encoded dots
      {"/%2E%2E%2fsecret.txt", "400"},   // and an encoded separator
      {"/.hidden", "400"},
      {"/sub\\..\\..\\secret.txt", "400"},
      {"/index.html%00.png", "400"},
      {"/bad%zz", "400"},
      {"//etc/passwd", "404"},           // an absolute path is only a path inside
      {"etc/passwd", "400"},
      {"/link.txt", "403"},              // a symbolic link out of the folder
      {"/up/secret.txt", "403"},
  };
  for (const Case& c : cases) EXPECT_EQ(served(c.target), c.want) << c.target;
}

TEST_F(WebFolder, SendsTheCompressedSiblingTheBrowserTakes) {
  EXPECT_EQ(served("/index.wasm", "gzip, deflate, br"), "index.wasm.br br");
  EXPECT_EQ(served("/index.wasm", "gzip"), "index.wasm.gz gzip");
  EXPECT_EQ(served("/index.wasm", "br;q=0, gzip;q=0.5"), "index.wasm.gz gzip");
  EXPECT_EQ(served("/index.wasm", "identity"), "index.wasm ");
  EXPECT_EQ(served("/index.js", "br"), "index.js ");  // no .br beside it
  EXPECT_EQ(served("/index.html", "br, gzip"), "index.html ");
  EXPECT_EQ(resolve_web_file(root, "/index.wasm", "br").content_type, "application/wasm");
  EXPECT_EQ(resolve_web_file(root, "/index.js", "gzip").content_type, "text/javascript; charset=utf-8");
}

}  // namespace
}  // namespace korv::server
