#include "soak/soak.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include <SDL2/SDL.h>

#include "frontend/screens.h"
#include "platform/shared_assets.h"
#include "runtime/audio.h"
#include "runtime/canvas.h"

namespace korv::soak {

std::string field(const std::string& line, const std::string& key) {
  const std::string k = "\"" + key + "\":";
  std::size_t at = line.find(k);
  if (at == std::string::npos) return "";
  at += k.size();
  if (at < line.size() && line[at] == '"') {
    std::size_t end = line.find('"', at + 1);
    return line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
  }
  std::size_t end = line.find_first_of(",}", at);
  return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

double number(const std::string& line, const std::string& key) {
  return std::strtod(field(line, key).c_str(), nullptr);
}

bool is_event(const std::string& line, const std::string& ev) {
  return line.find("\"ev\":\"" + ev + "\"") != std::string::npos;
}

double scale() {
  const char* s = std::getenv("KORV_SOAK_SCALE");
  double f = s ? std::strtod(s, nullptr) : 1.0;
  return f > 0 ? f : 1.0;
}

std::uint64_t seed_offset() {
  const char* s = std::getenv("KORV_SOAK_SEED");
  return s ? std::strtoull(s, nullptr, 10) : 0;
}

void run_jobs(int n, const std::function<void(int)>& job) {
  // SDL's threads, not std::thread: the game's art calls SDL, and SDL frees what it keeps
  // for a thread (its error text) only when the thread is one of its own.
  struct Pool {
    const std::function<void(int)>* job;
    int n;
    std::atomic<int> next{0};
  } pool{&job, n};
  auto work = [](void* p) -> int {
    auto* pl = static_cast<Pool*>(p);
    for (int i = pl->next++; i < pl->n; i = pl->next++) (*pl->job)(i);
    return 0;
  };
  const int workers = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
  std::vector<SDL_Thread*> threads;
  for (int w = 0; w < std::min(workers, n); ++w) threads.push_back(SDL_CreateThread(work, "soak", &pool));
  for (SDL_Thread* t : threads) {
    if (t) SDL_WaitThread(t, nullptr);
    else work(&pool);  // no thread to be had: this one does the work
  }
}

struct SoakGame::Backends {
  NullBackend null;
  Canvas canvas{null};
  RecordingAudio audio{&platform::shared_assets()};
};

SoakGame::SoakGame(InputSource& input, std::uint64_t seed, const std::string& screen)
    : backends(std::make_unique<Backends>()) {
  game = std::make_unique<Game>(korv::Backends{&platform::shared_assets(), &backends->canvas, &backends->audio, &input},
                                seed);
  install_screens(*game);
  game->trace().listen([this](const std::string& l) { lines.push_back(l); });
  game->start(screen);
}

SoakGame::~SoakGame() = default;

const std::vector<std::string>& SoakGame::frame() {
  game->frame();
  game->draw();
  backends->audio.clear_log();  // what sounds still plays is kept; the log would only grow
  // (The first frame's lines include those of the screen's start.)
  done_.swap(lines);
  lines.clear();
  return done_;
}

std::string SoakGame::check_bounds() const {
  const int live = game->instance_count();
  if (live > kMaxInstances) return std::to_string(live) + " live instances";
  int persistent = 0;
  for (Instance* i : game->all<Instance>()) persistent += i->persistent ? 1 : 0;
  if (persistent > kMaxPersistent) return std::to_string(persistent) + " persistent instances";
  return "";
}

}  // namespace korv::soak
