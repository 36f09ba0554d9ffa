/*
 * Keeps the rules of a shared match as Lua text and hands them out as complete scripts, each body
 * behind a common prelude and with the limits filled in. A match's hash goes from waiting to
 * playing to finishing to over: open and join make the first two states, an end, a leave or a
 * time-out starts finishing, and finished closes it. Digests that differ, or two different end
 * frames, lead from playing straight to over. The helper over publishes before it drops the seats,
 * because tell finds the processes to reach through the holder fields that drop_seats empties.
 */
#include "server/redis_scripts.h"

#include "server/match.h"

namespace korv::server {

namespace {

// Keys (one match's under one hash tag, so that they would sit on one node of a cluster):
//   korv:m:{ID}              the match: setup, seats' holders ("process|conn|device|attempt")
//                            and secrets' hashes, state (w waiting, p playing, f finishing,
//                            o over), the referee's state, the time-outs it runs with
//   korv:m:{ID}:log          its input: one encoded Frames message an entry, in order
//   korv:m:{ID}:dg0, :dg1    each side's digests the other has not reached ("frame:hash")
//   korv:room:CODE           the match of a room code not over
//   korv:next_id             the last match number handed out
//   korv:deadlines           matches by their next time-out
//   korv:procs               live server processes, by the time their heartbeat runs out
//   korv:p:PROC:seats        the seats ("ID:side") a process holds; :finishing, what it replays
//   korv:finish              finishing matches whose replaying process died
// Events go to the processes that hold a match's seats, on their channel korv:p:PROC.
constexpr const char* kPrelude = R"LUA(
local M = KEYS[1]
local ID = string.match(M, '{(%d+)}')
local function get(f)
  local v = redis.call('HGET', M, f)
  if v == false then return nil end
  return v
end
local function num(f) return tonumber(get(f) or '0') or 0 end
local function proc_of(h) return string.match(h or '', '^([^|]*)|') end
-- A holder is its process and connection; the device's session and attempt follow.
local function conn_of(h) return string.match(h or '', '^([^|]*|[^|]*)') end
local function holds(side, holder)
  local h = get('h' .. side)
  return h ~= nil and h ~= '' and conn_of(h) == conn_of(holder)
end
local function tell(sides, msg)
  local sent = {}
  for _, s in ipairs(sides) do
    local p = proc_of(get('h' .. s))
    if p and not sent[p] then
      sent[p] = true
      redis.call('PUBLISH', 'korv:p:' .. p, msg)
    end
  end
end
local function schedule()
  local st = get('state')
  local t = nil
  local function soon(x) if x and (not t or x < t) then t = x end end
  if st == 'w' then
    soon(num('created') + num('rs'))
    local a = get('a0')
    if a and a ~= '' then soon(tonumber(a) + num('rj')) end
  elseif st == 'p' then
    for s = 0, 1 do
      local a = get('a' .. s)
      if a and a ~= '' then soon(tonumber(a) + num('rj')) end
    end
    local fe = get('first_end')
    if fe and fe ~= '' then soon(tonumber(fe) + num('se')) end
  end
  if t then redis.call('ZADD', 'korv:deadlines', t, ID) else redis.call('ZREM', 'korv:deadlines', ID) end
end
local function drop_seats()
  for s = 0, 1 do
    local p = proc_of(get('h' .. s))
    if p then redis.call('SREM', 'korv:p:' .. p .. ':seats', ID .. ':' .. s) end
  end
  redis.call('HSET', M, 'h0', '', 'h1', '')
  redis.call('ZREM', 'korv:deadlines', ID)
  local code = get('code')
  if code and redis.call('GET', 'korv:room:' .. code) == ID then redis.call('DEL', 'korv:room:' .. code) end
  local keep = math.floor(2 * num('rj')) + 60
  redis.call('EXPIRE', M, keep)
  redis.call('EXPIRE', M .. ':log', keep)
  redis.call('DEL', M .. ':dg0', M .. ':dg1')
end
local function le32(n)
  return string.char(n % 256, math.floor(n / 256) % 256, math.floor(n / 65536) % 256, math.floor(n / 16777216) % 256)
end
-- A Stopped message (type 68 of the protocol) as the devices read it.
local function stopped(reason, frame, text) return string.char(68, reason) .. le32(frame) .. string.char(#text) .. text end
-- Ends the match with this Result or Stopped, told to the processes of both seats.
local function over(bytes, now)
  redis.call('HSET', M, 'state', 'o', 'over', bytes, 'over_at', now)
  tell({0, 1}, 'O|' .. ID .. '|' .. bytes)
  drop_seats()
end
local function close_room(now)
  redis.call('HSET', M, 'state', 'o', 'over', '', 'over_at', now)
  drop_seats()
end
local function finishing(outcome, winner, proc)
  redis.call('HSET', M, 'state', 'f', 'outcome', outcome, 'winner', winner, 'finisher', proc)
  redis.call('SADD', 'korv:p:' .. proc .. ':finishing', ID)
  redis.call('ZREM', 'korv:deadlines', ID)
  return {'finish', redis.call('HGETALL', M)}
end
local function playing(side, holder)
  local st = get('state')
  if st == 'w' then return 'refused', 'match messages before the match' end
  if st ~= 'p' then return 'stale', 'the match is over' end
  if not holds(side, holder) then
    -- Nobody's: the seat was given up for the sender, its process taken for dead.
    if (get('h' .. side) or '') == '' then return 'lost', 'the seat was given up' end
    return 'stale', "the seat is another connection's"
  end
  return nil
end
)LUA";

// KEYS: korv:room:CODE. ARGV: code, seed, rounds, wind, colour, name, key, holder, process,
// now, rejoin seconds, room seconds, second-end seconds, speed.
constexpr const char* kOpen = R"LUA(
if redis.call('EXISTS', KEYS[1]) == 1 then return {'taken'} end
ID = tostring(redis.call('INCR', 'korv:next_id'))
M = 'korv:m:{' .. ID .. '}'
redis.call('SET', KEYS[1], ID)
redis.call('HSET', M, 'id', ID, 'code', ARGV[1], 'seed', ARGV[2], 'rounds', ARGV[3], 'wind', ARGV[4], 'c0', ARGV[5],
  'n0', ARGV[6], 'k0', ARGV[7], 'h0', ARGV[8], 'h1', '', 'state', 'w', 'created', ARGV[10], 'rj', ARGV[11],
  'rs', ARGV[12], 'se', ARGV[13], 'sp', ARGV[14], 'next', '0', 'owner', '0', 'ld0', '0', 'ld1', '0',
  'agreed_f', '0', 'agreed_h', '0', 'a0', '', 'a1', '')
redis.call('SADD', 'korv:p:' .. ARGV[9] .. ':seats', ID .. ':0')
schedule()
return {'opened', ID}
)LUA";

// KEYS: korv:room:CODE. ARGV: name, colour, key, holder, process, now.
constexpr const char* kJoin = R"LUA(
local id = redis.call('GET', KEYS[1])
if not id then return {'none'} end
ID = id
M = 'korv:m:{' .. id .. '}'
if get('state') ~= 'w' then return {'playing'} end
redis.call('HSET', M, 'n1', ARGV[1], 'c1', ARGV[2], 'k1', ARGV[3], 'h1', ARGV[4], 'state', 'p', 'started', ARGV[6])
redis.call('SADD', 'korv:p:' .. ARGV[5] .. ':seats', ID .. ':1')
schedule()
tell({0}, 'S|' .. ID)
return {'joined', redis.call('HGETALL', M)}
)LUA";

// KEYS: the match. ARGV: key, holder, process, now, device, attempt.
constexpr const char* kClaim = R"LUA(
local st = get('state')
if not st then return {'none'} end
local side = nil
if get('k0') == ARGV[1] then side = 0 elseif st ~= 'w' and get('k1') == ARGV[1] then side = 1 end
if not side then return {'none'} end
if st == 'o' then return {'claimed', tostring(side), redis.call('HGETALL', M)} end
local h = get('h' .. side)
if h and h ~= '' then
  local hp, hc, hd, ha = string.match(h, '^([^|]*)|([^|]*)|([^|]*)|([^|]*)$')
  if hd == ARGV[5] and ARGV[5] ~= '0' and tonumber(ha) > tonumber(ARGV[6]) then return {'stale', tostring(side)} end
  redis.call('PUBLISH', 'korv:p:' .. hp, 'R|' .. ID .. '|' .. side .. '|' .. hc)
  redis.call('SREM', 'korv:p:' .. hp .. ':seats', ID .. ':' .. side)
elseif (get('a' .. side) or '') ~= '' and st ~= 'f' then
  redis.call('HSET', M, 'a' .. side, '')
  tell({1 - side}, 'B|' .. ID .. '|' .. side)
  schedule()
end
redis.call('HSET', M, 'h' .. side, ARGV[2])
redis.call('SADD', 'korv:p:' .. ARGV[3] .. ':seats', ID .. ':' .. side)
return {'claimed', tostring(side), redis.call('HGETALL', M)}
)LUA";

// KEYS: the match. ARGV: side, holder, process, now.
constexpr const char* kRelease = R"LUA(
local st = get('state')
local side = tonumber(ARGV[1])
if st ~= 'w' and st ~= 'p' and st ~= 'f' then return 0 end
if not holds(side, ARGV[2]) then return 0 end
redis.call('HSET', M, 'h' .. side, '')
redis.call('SREM', 'korv:p:' .. ARGV[3] .. ':seats', ID .. ':' .. side)
if st == 'f' then return 1 end
redis.call('HSET', M, 'a' .. side, ARGV[4])
tell({1 - side}, 'A|' .. ID .. '|' .. side .. '|' .. get('rj'))
schedule()
return 1
)LUA";

// KEYS: the match. ARGV: side, holder, first, last, handover (0/1), the message, now.
constexpr const char* kFrames = R"LUA(
local side = tonumber(ARGV[1])
local no, why = playing(side, ARGV[2])
if no then return {no, why} end
if num('owner') ~= side then return {'refused', 'frames out of turn: the other player has the turn'} end
if get('ended' .. side) == '1' then return {'refused', "frames after the match's end"} end
local first, last = tonumber(ARGV[3]), tonumber(ARGV[4])
if first ~= num('next') then
  return {'refused', 'frames from ' .. first .. ' where frame ' .. num('next') .. ' was next'}
end
if last > (tonumber(ARGV[7]) - num('started')) * 60 * num('sp') + @LEAD@ then
  return {'refused', "frames too far ahead of the match's clock"}
end
if last >= @MAXFRAMES@ then return {'refused', 'a match longer than the server keeps'} end
local n = redis.call('RPUSH', M .. ':log', ARGV[6])
redis.call('HSET', M, 'next', last + 1)
if ARGV[5] == '1' then redis.call('HSET', M, 'owner', 1 - side) end
-- The other seat's process hears of it, unless it is the sender's own, which relays it at once.
if proc_of(get('h' .. (1 - side))) ~= proc_of(ARGV[2]) then
  tell({1 - side}, 'F|' .. ID .. '|' .. side .. '|' .. (last + 1))
end
return {'ok', tostring(last + 1), tostring(n)}
)LUA";

// KEYS: the match. ARGV: side, holder, frame, digest, now.
constexpr const char* kDigest = R"LUA(
local side = tonumber(ARGV[1])
local no, why = playing(side, ARGV[2])
if no then return {no, why} end
local f = tonumber(ARGV[3])
if f == 0 or f % @INTERVAL@ ~= 0 then return {'refused', 'a digest off the digest interval'} end
if f <= num('ld' .. side) then return {'refused', 'digests out of order'} end
if f >= num('next') then return {'refused', 'a digest of frames not sent yet'} end
if get('ended' .. side) == '1' and f > num('end_frame') then return {'refused', "a digest past the match's end"} end
redis.call('HSET', M, 'ld' .. side, f)
local theirs, mine = M .. ':dg' .. (1 - side), M .. ':dg' .. side
while true do
  local front = redis.call('LINDEX', theirs, 0)
  if not front then break end
  local ff = tonumber(string.match(front, '^(%d+):'))
  if ff > f then break end
  redis.call('LPOP', theirs)
  if ff == f then
    local h = string.match(front, ':(.*)$')
    if h ~= ARGV[4] then
      local text = 'the match went out of step at frame ' .. f
      over(stopped(1, f, text), ARGV[5])
      return {'stopped', text}
    end
    redis.call('HSET', M, 'agreed_f', f, 'agreed_h', h)
    return {'ok'}
  end
end
if redis.call('LLEN', mine) >= @PENDING@ then return {'refused', 'too many digests the other device has not reached'} end
redis.call('RPUSH', mine, f .. ':' .. ARGV[4])
return {'ok'}
)LUA";

// KEYS: the match. ARGV: side, holder, frame, now, process.
constexpr const char* kEnd = R"LUA(
local side = tonumber(ARGV[1])
local no, why = playing(side, ARGV[2])
if no then return {no, why} end
local e = tonumber(ARGV[3])
if get('ended' .. side) == '1' then return {'refused', 'a second end of the match'} end
if e >= num('next') then return {'refused', 'an end at a frame not sent yet'} end
if num('owner') == side and e + 1 ~= num('next') then return {'refused', 'an end before the last frame sent'} end
if num('ld' .. side) > e then return {'refused', 'an end before a digest already sent'} end
local other = get('ended' .. (1 - side)) == '1'
if other and e ~= num('end_frame') then
  local f = math.min(e, num('end_frame'))
  local text = "the two devices' matches ended at different frames, from frame " .. f
  over(stopped(2, f, text), ARGV[4])
  return {'stopped', text}
end
redis.call('HSET', M, 'ended' .. side, '1', 'end_frame', e)
if other then return finishing('0', '0', ARGV[5]) end
redis.call('HSET', M, 'first_end', ARGV[4])
schedule()
return {'ok'}
)LUA";

// KEYS: the match. ARGV: side, holder, outcome (1 given up, 2 abandoned), process, now.
constexpr const char* kLeave = R"LUA(
local side = tonumber(ARGV[1])
local st = get('state')
if st ~= 'w' and st ~= 'p' then return {'none'} end
if not holds(side, ARGV[2]) then return {'none'} end
if st == 'w' then
  close_room(ARGV[5])
  return {'closed'}
end
tell({1 - side}, 'L|' .. ID .. '|' .. side .. '|' .. ARGV[3] .. '|0')
local winner = '1'
if side == 0 then winner = '2' end
return finishing(ARGV[3], winner, ARGV[4])
)LUA";

// KEYS: the match. ARGV: now, process.
constexpr const char* kExpire = R"LUA(
local st = get('state')
local now = tonumber(ARGV[1])
if not st or st == 'o' or st == 'f' then
  redis.call('ZREM', 'korv:deadlines', ID)
  return {'none'}
end
if st == 'w' then
  local a = get('a0')
  if now > num('created') + num('rs') or (a and a ~= '' and now > tonumber(a) + num('rj')) then
    tell({0}, 'E|' .. ID)
    local info = redis.call('HGETALL', M)
    close_room(ARGV[1])
    return {'expired', info}
  end
else
  for s = 0, 1 do
    local a = get('a' .. s)
    if a and a ~= '' and now > tonumber(a) + num('rj') then
      tell({1 - s}, 'L|' .. ID .. '|' .. s .. '|2|1')
      local o = get('a' .. (1 - s))
      local winner = '0'
      if not o or o == '' then
        winner = '1'
        if s == 0 then winner = '2' end
      end
      return finishing('2', winner, ARGV[2])
    end
  end
  local fe = get('first_end')
  if fe and fe ~= '' and now > tonumber(fe) + num('se') then return finishing('0', '0', ARGV[2]) end
end
schedule()
return {'none'}
)LUA";

// KEYS: the match. ARGV: process, the Result or Stopped, now.
constexpr const char* kFinished = R"LUA(
if get('state') ~= 'f' or get('finisher') ~= ARGV[1] then return 0 end
redis.call('SREM', 'korv:p:' .. ARGV[1] .. ':finishing', ID)
over(ARGV[2], ARGV[3])
return 1
)LUA";

// KEYS: korv:procs. ARGV: the process gone, now. Its seats' players are away; what it was
// replaying waits for another process.
constexpr const char* kReap = R"LUA(
if redis.call('HDEL', KEYS[1], ARGV[1]) == 0 then return 0 end
local p = ARGV[1]
for _, seat in ipairs(redis.call('SMEMBERS', 'korv:p:' .. p .. ':seats')) do
  local id, s = string.match(seat, '^(%d+):(%d)$')
  ID = id
  M = 'korv:m:{' .. id .. '}'
  local side = tonumber(s)
  if proc_of(get('h' .. side)) == p then
    redis.call('HSET', M, 'h' .. side, '')
    local st = get('state')
    if st == 'w' or st == 'p' then
      redis.call('HSET', M, 'a' .. side, ARGV[2])
      tell({1 - side}, 'A|' .. ID .. '|' .. side .. '|' .. get('rj'))
      schedule()
    end
  end
end
redis.call('DEL', 'korv:p:' .. p .. ':seats')
for _, id in ipairs(redis.call('SMEMBERS', 'korv:p:' .. p .. ':finishing')) do
  ID = id
  M = 'korv:m:{' .. id .. '}'
  if get('state') == 'f' and get('finisher') == p then
    redis.call('HSET', M, 'finisher', '')
    redis.call('ZADD', 'korv:finish', ARGV[2], id)
  end
end
redis.call('DEL', 'korv:p:' .. p .. ':finishing')
return 1
)LUA";

// KEYS: the match. ARGV: process. A finishing match nobody replays: this process will.
constexpr const char* kAdopt = R"LUA(
redis.call('ZREM', 'korv:finish', ID)
if get('state') == 'f' and (get('finisher') or '') == '' then
  redis.call('HSET', M, 'finisher', ARGV[1])
  redis.call('SADD', 'korv:p:' .. ARGV[1] .. ':finishing', ID)
  return {'finish', redis.call('HGETALL', M)}
end
return {'none'}
)LUA";

// The Lua bodies carry marks such as @LEAD@ where a limit belongs, since a raw string constant
// cannot take in a C++ value. The text comes by value, so the replacements work on a copy and the
// constants stay as written. A new mark needs its own put below: one left standing where Lua
// expects a number is a syntax error, SCRIPT LOAD then fails, and RedisStore::open returns no
// store.
std::string with_limits(std::string s) {
  auto put = [&](const std::string& key, const std::string& value) {
    // Each search starts from the front again, so a mark used several times is replaced
    // everywhere. The loop ends because the new text does not contain the mark: the values are
    // numbers turned into text, with no @ in them. A value that held its own key would keep it
    // going for ever.
    for (std::size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), value);
  };
  // kFrames refuses a batch whose last frame is further ahead of the clock than this. The bound is
  // the seconds since the join, times 60, times the match's speed, plus the lead: 10 seconds in, a
  // batch may reach frame 600 + kLeadFrames at speed 1 and 1200 + kLeadFrames at speed 2. The
  // sender's process supplies the present time and the joiner's process stamped the start, so the
  // processes sharing a store need one common clock.
  put("@LEAD@", std::to_string(kLeadFrames));
  // Frames count from 0 and kFrames refuses last >= limit, so the highest frame a match can take
  // is kMaxMatchFrames - 1. The test stands before the RPUSH, as the other refusals do, so a
  // refused batch changes neither the log nor the next frame expected.
  put("@MAXFRAMES@", std::to_string(kMaxMatchFrames));
  // kDigest takes digests at multiples of this, frame 0 excluded: were it 60, frame 120 would pass
  // and frame 90 be refused. It keeps the two sides digesting the same frames, which the
  // comparison needs, as it drops the other side's entries below the new frame and compares hashes
  // only at an equal one.
  put("@INTERVAL@", std::to_string(kDigestInterval));
  // Bounds the list of digests that one side has sent and the other has not reached. kDigest goes
  // through the other side's list first and tests this bound only if no entry there is for the
  // same frame, so a lagging device still has its digests compared. A list that already holds
  // kMaxPendingDigests entries takes no more.
  put("@PENDING@", std::to_string(kMaxPendingDigests));
  // The limits are now part of the text, and Redis names a script by the SHA1 of its text, so a
  // changed limit makes a new script beside the old one. Processes built with different limits
  // could then share a Redis and judge the same match by different rules.
  return s;
}

}  // namespace

// RedisStore::open loads each source and files the hash Redis answers under the script's name, and
// eval finds it again by that name. The names here and the strings given to eval must therefore
// agree. Callers may keep the reference while the program runs, and the name pointers as well,
// since they point to string literals.
const std::vector<RedisScript>& redis_scripts() {
  // The first call builds the list and later calls return the same one. The language runs this
  // initialiser once even if several threads arrive together.
  static const std::vector<RedisScript> scripts = [] {
    std::vector<RedisScript> v;
    // The first entry spells out std::pair to give the list its element type; the bare braces
    // after it are converted to that type and could not settle one by themselves. The order has no
    // meaning, as the store looks scripts up by name.
    for (auto [name, body] : {std::pair{"open", kOpen}, {"join", kJoin}, {"claim", kClaim}, {"release", kRelease},
                              {"frames", kFrames}, {"digest", kDigest}, {"end", kEnd}, {"leave", kLeave},
                              {"expire", kExpire}, {"finished", kFinished}, {"reap", kReap}, {"adopt", kAdopt}})
      v.push_back({name, with_limits(std::string(kPrelude) + body)});
    // Prelude and body become one Lua chunk, so the body can call the prelude's local functions
    // and both share the variables M and ID. For the key korv:m:{42} the prelude sets ID to 42.
    // The first key of open, join and reap is not a match's, so there the pattern finds no ID, and
    // these scripts assign ID and M themselves before they call a helper; reap does so again for
    // each seat and each replay it goes through. A new script with another kind of first key must
    // do the same.
    return v;
  }();
  return scripts;
}

}  // namespace korv::server
