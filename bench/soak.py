#!/usr/bin/env python3
"""Plays one show endlessly in the real program and watches it age.

Run by scripts/soak, which gives it a private X server, sound server and
settings folders. It makes the media and the show in a scratch folder, starts
the program with the show, starts the loop through the remote server as a
paired tablet would, reads every push at the socket, and samples the program
at a fixed moment of the loop. It writes soak.csv and summary.txt into the
output folder and exits non-zero when a goal is missed.
"""

import argparse
import base64
import hashlib
import http.server
import json
import os
import re
import secrets
import signal
import socket
import subprocess
import sys
import threading
import time

HTTP_PORT = 7520
WEBSOCKET_PORT = 7521
# How finely a push's arrival tells when the state changed: the server
# compares the state every 100 ms, and its main thread may send it later.
RESOLUTION = 0.1
# Where the screen is read: the middle of the yellow bar of "Video 1"'s test
# picture (colour bars), which the output shows filling the 1920x1080 screen.
# No other picture of the loop has yellow there: the still's checkers are red
# and green, the ball and the bar grey, the pages blue and brown.
SCREEN_SPOT = (411, 300)
SCREEN_EVERY_MS = 2
# Yellowness (the lesser of red and green, less blue) reads about 166 in the
# bar and at most 0 in the pictures before it. Video 1 fades in: a rise from
# below YELLOW_SEEN to above YELLOW_SURE is its fade, which is over once a
# colour holds for HELD seconds (its next change is the fade out, 2 s on). A
# reading below YELLOW_LEFT must come between two fades.
YELLOW_SEEN, YELLOW_SURE, YELLOW_LEFT = 2, 96, 48
HELD = 0.3

# Lines the program may write on a healthy run, each with why it is fine.
EXPECTED_LINES = [
    # The web engine runs without its sandbox as root in the test rig.
    re.compile(r"^Sandboxing disabled by user\.$"),
    # Qt's web engine module, when it is loaded, on value types it registers.
    re.compile(r"^QWebEngine\w+ is neither a QObject, nor default- and copy-constructible\. "
               r"You should not use it as a QML type\.$"),
    # The web engine describes its OpenGL context once at its start.
    re.compile(r"^(qt\.webenginecontext: ?|GL Type: |Surface (Type|Profile|Version): |QSG RHI Backend: "
               r"|Using (Supported QSG Backend|Software Dynamic GL|Multithreaded OpenGL): |Init Parameters:|  \*  )"),
    # The program's own figures on copying web pages into the output.
    re.compile(r"^de\.ostravelk\.vorlane\.WebSurface: Web-Snapshots: "),
    re.compile(r"^\s*$"),
]


def log(text):
    print(f"soak: {text}", file=sys.stderr, flush=True)


def run(command, **kwargs):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **kwargs)


def make_media(media):
    """Makes the loop's media with GStreamer's test sources, never downloaded."""
    os.makedirs(os.path.join(media, "seite"), exist_ok=True)
    # 640x360, 2 s at 25 pictures per second, with a 2 s sine; each its own pattern.
    for number, pattern in ((1, "smpte"), (2, "ball"), (3, "bar")):
        path = os.path.join(media, f"video-{number}.mkv")
        run(["gst-launch-1.0", "-q", "-e",
             "videotestsrc", "num-buffers=50", f"pattern={pattern}", "!",
             "video/x-raw,width=640,height=360,framerate=25/1", "!", "jpegenc", "!", "queue", "!",
             "matroskamux", "name=mux", "!", "filesink", f"location={path}",
             "audiotestsrc", "num-buffers=50", "samplesperbuffer=1920", f"freq={300 + 100 * number}", "!",
             "audio/x-raw,rate=48000,channels=2,format=S16LE", "!", "queue", "!", "mux."])
    run(["gst-launch-1.0", "-q", "-e", "videotestsrc", "num-buffers=1", "pattern=checkers-8", "!",
         "video/x-raw,width=640,height=360", "!", "pngenc", "!", "filesink",
         f"location={os.path.join(media, 'bild.png')}"])
    run(["gst-launch-1.0", "-q", "-e", "audiotestsrc", "num-buffers=50", "samplesperbuffer=1920", "freq=660", "!",
         "audio/x-raw,rate=48000,channels=2,format=S16LE", "!", "wavenc", "!", "filesink",
         f"location={os.path.join(media, 'ton.wav')}"])
    with open(os.path.join(media, "seite", "index.html"), "w", encoding="utf-8") as page:
        page.write("<!doctype html><meta charset=utf-8><body style='background:#124;color:#fff;font:48px sans-serif'>"
                   "<h1>Gespeicherte Seite</h1><p id=t></p>"
                   "<script>setInterval(()=>{t.textContent=new Date().toLocaleTimeString()},250)</script>")


class LivePage(http.server.BaseHTTPRequestHandler):
    """The live page: it asks the server for a new figure every second."""

    ticks = 0
    page = (b"<!doctype html><meta charset=utf-8><body style='background:#420;color:#fff;font:48px sans-serif'>"
            b"<h1>Live</h1><p id=n></p><script>setInterval(async()=>{"
            b"n.textContent=await (await fetch('/tick',{cache:'no-store'})).text()},1000)</script>")

    def do_GET(self):  # noqa: N802 (the name the base class calls)
        if self.path == "/tick":
            LivePage.ticks += 1
            body = str(LivePage.ticks).encode()
            kind = "text/plain"
        else:
            body = self.page
            kind = "text/html; charset=utf-8"
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class LiveServer(http.server.ThreadingHTTPServer):
    # A page left while it asks for a figure closes its connection; that is
    # no fault of the run.
    def handle_error(self, request, client_address):
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


class Tablet:
    """One paired tablet: reads every push of the WebSocket and notes when a
    pass of the loop begins (the loop's first cue newly running), by the
    monotonic clock at the moment the push arrives."""

    def __init__(self, token, first_cue, trace):
        self.trace = trace
        self.token = token
        self.first_cue = first_cue
        self.pushes = 0
        self.pass_starts = []
        self.closed = None
        self.lock = threading.Condition()
        self._was_running = False
        self.sock = None

    def request(self, method, path, timeout=10.0):
        with socket.create_connection(("127.0.0.1", HTTP_PORT), timeout=timeout) as conn:
            conn.sendall(f"{method} {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer {self.token}\r\n"
                         f"Content-Length: 0\r\nConnection: close\r\n\r\n".encode())
            data = b""
            while True:
                chunk = conn.recv(65536)
                if not chunk:
                    break
                data += chunk
        status = int(data.split(b" ", 2)[1])
        return status, data.split(b"\r\n\r\n", 1)[-1]

    def connect(self):
        key = base64.b64encode(secrets.token_bytes(16)).decode()
        sock = socket.create_connection(("127.0.0.1", WEBSOCKET_PORT), timeout=10)
        sock.sendall(f"GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                     f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n"
                     f"Authorization: Bearer {self.token}\r\n\r\n".encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = sock.recv(1)
            if not chunk:
                raise ConnectionError("closed during the upgrade")
            head += chunk
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise ConnectionError(head.split(b"\r\n", 1)[0].decode(errors="replace"))
        accept = base64.b64encode(hashlib.sha1((key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").encode()).digest())
        if accept not in head:
            raise ConnectionError("wrong Sec-WebSocket-Accept")
        sock.settimeout(None)
        self.sock = sock
        threading.Thread(target=self._read, daemon=True).start()

    def _exactly(self, count):
        data = b""
        while len(data) < count:
            chunk = self.sock.recv(count - len(data))
            if not chunk:
                raise ConnectionError("closed")
            data += chunk
        return data

    def _send(self, opcode, payload):
        mask = secrets.token_bytes(4)
        header = bytes([0x80 | opcode])
        if len(payload) < 126:
            header += bytes([0x80 | len(payload)])
        else:
            header += bytes([0x80 | 126]) + len(payload).to_bytes(2, "big")
        self.sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

    def _read(self):
        message = b""
        try:
            while True:
                first, second = self._exactly(2)
                length = second & 0x7F
                if length == 126:
                    length = int.from_bytes(self._exactly(2), "big")
                elif length == 127:
                    length = int.from_bytes(self._exactly(8), "big")
                payload = self._exactly(length)
                opcode = first & 0x0F
                if opcode == 0x9:
                    self._send(0xA, payload)
                elif opcode == 0x8:
                    raise ConnectionError("closed by the program")
                elif opcode in (0x1, 0x0):
                    message += payload
                    if first & 0x80:
                        self._take(message, time.monotonic())
                        message = b""
        except (OSError, ConnectionError) as error:
            with self.lock:
                self.closed = str(error)
                self.lock.notify_all()

    def _take(self, message, arrived):
        try:
            state = json.loads(message)
        except ValueError:
            return
        # A push may wrap the state; look for the running list wherever it is.
        running = state.get("running") if isinstance(state, dict) else None
        if running is None and isinstance(state, dict):
            for value in state.values():
                if isinstance(value, dict) and "running" in value:
                    running = value["running"]
        ids = set()
        for entry in running or []:
            cue = entry.get("cue") if isinstance(entry, dict) else None
            if isinstance(cue, dict):
                ids.add(str(cue.get("id", "")).strip("{}").lower())
        is_running = self.first_cue in ids
        # Every push, shortened to what ran in which phase, for reading a
        # missed goal afterwards.
        shown = [f"{e.get('cue', {}).get('title', '?')}:{e.get('phase', '?')}"
                 for e in running or [] if isinstance(e, dict) and isinstance(e.get("cue"), dict)]
        self.trace.write(f"{arrived:.3f} {' | '.join(shown)}\n")
        self.trace.flush()
        with self.lock:
            self.pushes += 1
            if is_running and not self._was_running:
                self.pass_starts.append(arrived)
            self._was_running = is_running
            self.lock.notify_all()

    def wait_for_pass(self, after_count, deadline):
        with self.lock:
            while len(self.pass_starts) <= after_count and self.closed is None:
                left = deadline - time.monotonic()
                if left <= 0:
                    return False
                self.lock.wait(left)
            return len(self.pass_starts) > after_count


def eased_progress(share):
    """The fade's progress (0 to 1) at which the output's ease-in-out curve
    (quadratic, as Qt's InOutQuad) shows this share of the new picture."""
    share = min(1.0, max(0.0, share))
    return (share / 2.0) ** 0.5 if share < 0.5 else 1.0 - ((1.0 - share) / 2.0) ** 0.5


class Screen:
    """Reads the screen where the audience sees it. A helper of its own reads
    one spot every few milliseconds and prints its colour each time it
    changes, timed on the monotonic clock; the whole trace goes to a file.

    A pass begins when Video 1 fades in at the spot. Every picture of the fade
    shows how far it has come (its colour between the one before and Video
    1's), so each one tells when the fade began; the middle of those times
    is the pass's start on the screen, to a few milliseconds whatever the
    moments at which the frames happened to be drawn. The first picture that
    shows the fade at all is kept beside it: it moves by up to a frame with
    those moments."""

    def __init__(self, helper, trace, fade_seconds):
        self.trace = trace
        self.fade_seconds = fade_seconds
        self.pass_starts = []  # when each fade into Video 1 began, as its pictures show
        self.first_pictures = []  # the first picture of each such fade
        self.frames = []  # time between two changes while a fade runs
        self.lock = threading.Lock()
        self.ended = None
        self._left = True
        self._last = None
        self._before = None  # the colour before a rise of yellow
        self._rise = None  # the readings of a rise of yellow
        self._fade = None  # the readings of a fade into Video 1 until its colour holds
        self.process = subprocess.Popen(
            [helper, str(SCREEN_SPOT[0]), str(SCREEN_SPOT[1]), str(SCREEN_EVERY_MS)],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        threading.Thread(target=self._read, daemon=True).start()

    def _begun(self, readings, before, after):
        """When the fade whose pictures these are began, or None."""
        span = [a - b for a, b in zip(after, before)]
        length = sum(d * d for d in span)
        if length == 0:
            return None
        begun = []
        for seconds, colour in readings:
            share = sum((c - b) * d for c, b, d in zip(colour, before, span)) / length
            # Near either end a step of one colour value is a large step of time.
            if 0.05 <= share <= 0.95:
                begun.append(seconds - eased_progress(share) * self.fade_seconds)
        if len(begun) < 3:
            return None
        begun.sort()
        return begun[len(begun) // 2]

    def _read(self):
        for line in self.process.stdout:
            self.trace.write(line)
            try:
                ns, red, green, blue = (int(x) for x in line.split())
            except ValueError:
                continue
            seconds = ns / 1e9
            colour = (red, green, blue)
            yellow = min(red, green) - blue
            with self.lock:
                if self._fade is not None and seconds - self._last[0] > HELD:
                    # The colour before this one held: the fade was over.
                    begun = self._begun(self._fade, self._before, self._last[2])
                    # A cut (the first picture of the run) has no fade to read.
                    self.pass_starts.append(self._fade[0][0] if begun is None else begun)
                    self._fade = None
                if self._last is not None and 10 < yellow < 150 and 10 < self._last[1] < 150:
                    # Two pictures of a fade of Video 1, one after the other.
                    self.frames.append(seconds - self._last[0])
                if yellow < YELLOW_SEEN:
                    self._rise = None
                    if self._fade is None:
                        self._before = colour
                elif self._rise is None:
                    self._rise = [(seconds, colour)]
                else:
                    self._rise.append((seconds, colour))
                if self._fade is not None:
                    self._fade.append((seconds, colour))
                if yellow < YELLOW_LEFT:
                    self._left = True
                elif yellow >= YELLOW_SURE and self._left and self._rise and self._before:
                    self._left = False
                    self.first_pictures.append(self._rise[0][0])
                    self._fade = list(self._rise)
                self._last = (seconds, yellow, colour)
        self.trace.flush()
        code = self.process.wait()
        with self.lock:
            self.ended = (code, self.process.stderr.read().strip())

    def frame(self):
        """The output's frame as the screen shows it: the middle one of the
        times between two pictures of a fade."""
        with self.lock:
            frames = sorted(f for f in self.frames if f < 0.1)
        return frames[len(frames) // 2] if frames else None

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def memory_kb(pid):
    """RSS from the status file, PSS from smaps_rollup (shared pages split)."""
    rss = pss = 0
    with open(f"/proc/{pid}/status", encoding="utf-8") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1])
    with open(f"/proc/{pid}/smaps_rollup", encoding="utf-8") as rollup:
        for line in rollup:
            if line.startswith("Pss:"):
                pss = int(line.split()[1])
    return rss, pss


def thread_names(pid):
    names = []
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm", encoding="utf-8") as comm:
                names.append(comm.read().strip())
        except OSError:
            pass
    return names


# GStreamer names each streaming thread after the element and pad it drives
# ("multiqueue0:src_0", "qtdemux1:sink", "aqueue:src"): the program never
# names its own threads so. Every running pipeline owns such threads, so
# their count, taken at the same moment of each pass, tells whether pipelines
# are left behind without asking GStreamer from inside the program.
GST_THREAD = re.compile(r"^[\w.-]+:(src|sink)")


def sink_inputs():
    out = subprocess.run(["pactl", "list", "short", "sink-inputs"], capture_output=True, text=True, timeout=30)
    return len([line for line in out.stdout.splitlines() if line.strip()]) if out.returncode == 0 else -1


def sound_queue_ms():
    """The most sound any stream has waiting at the sound server, in ms: a
    stream whose queue grows from pass to pass plays ever later."""
    out = subprocess.run(["pactl", "list", "sink-inputs"], capture_output=True, text=True, timeout=30)
    queued = [int(m) for m in re.findall(r"Buffer Latency: (\d+) usec", out.stdout)]
    return max(queued, default=0) // 1000 if out.returncode == 0 else -1


def settled_counts(pid, readings=5, apart=0.4):
    """Descriptors, threads and child processes, each the least of a few
    readings a moment apart: a thread or pipe that lives for a moment (a
    pipeline being torn down, a task of a pool) is not there to stay, and
    only what stays can grow from pass to pass."""
    fds = threads = gst_threads = kids = None
    for reading in range(readings):
        if reading:
            time.sleep(apart)
        names = thread_names(pid)
        now = (len(os.listdir(f"/proc/{pid}/fd")), len(names),
               sum(1 for name in names if GST_THREAD.match(name)), len(descendants(pid)))
        fds, threads, gst_threads, kids = (now if fds is None else
                                            (min(fds, now[0]), min(threads, now[1]),
                                             min(gst_threads, now[2]), min(kids, now[3])))
    return fds, threads, gst_threads, kids


def sample(pid, tablet, started):
    rss, pss = memory_kb(pid)
    fds, threads, gst_threads, children = settled_counts(pid)
    kids = descendants(pid)
    kid_rss = kid_pss = 0
    for kid in kids:
        try:
            r, p = memory_kb(kid)
        except OSError:
            continue
        kid_rss += r
        kid_pss += p
    try:
        status, _ = tablet.request("GET", "/state")
        answers = 1 if status == 200 else 0
    except OSError:
        answers = 0
    with tablet.lock:
        passes = len(tablet.pass_starts)
        pushes = tablet.pushes
    return {
        "seconds": round(time.monotonic() - started, 3),
        "rss_kb": rss, "pss_kb": pss,
        "fds": fds,
        "threads": threads,
        "gst_threads": gst_threads,
        "children": children, "children_rss_kb": kid_rss, "children_pss_kb": kid_pss,
        "sink_inputs": sink_inputs(),
        "sound_queue_ms": sound_queue_ms(),
        "passes": passes, "pushes": pushes, "answers": answers,
    }


def growth_per_hour(rows, key):
    """Least-squares slope over the rows, in % of the first row's value per hour."""
    if len(rows) < 2 or rows[0][key] <= 0:
        return 0.0
    xs = [row["seconds"] for row in rows]
    ys = [row[key] for row in rows]
    mean_x, mean_y = sum(xs) / len(xs), sum(ys) / len(ys)
    spread = sum((x - mean_x) ** 2 for x in xs)
    if spread == 0:
        return 0.0
    slope = sum((x - mean_x) * (y - mean_y) for x, y in zip(xs, ys)) / spread
    return slope * 3600.0 / rows[0][key] * 100.0


def loop_timing(starts, period):
    """The passes' starts against n x the planned period from the first.

    A push leaves at the server's next comparison (every 100 ms), so one
    arrival tells a start to within that much. The straight line through all
    starts cancels it: its slope against the plan is the drift that adds up.
    Single starts and single passes are judged with the resolution added.
    """
    drift = [starts[n] - starts[0] - n * period for n in range(len(starts))]
    lengths = [b - a for a, b in zip(starts, starts[1:])]
    n = len(starts)
    mean_n = (n - 1) / 2.0
    mean_t = sum(starts) / n
    slope = (sum((i - mean_n) * (t - mean_t) for i, t in enumerate(starts))
             / sum((i - mean_n) ** 2 for i in range(n)))
    return {"worst": max(drift, key=abs), "last": drift[-1], "fitted": (slope - period) * (n - 1),
            "mean": (starts[-1] - starts[0]) / (n - 1), "shortest": min(lengths), "longest": max(lengths)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--minutes", type=float, required=True)
    parser.add_argument("--app", required=True)
    parser.add_argument("--maker", required=True)
    parser.add_argument("--screen", required=True, help="the helper that reads the screen")
    parser.add_argument("--scratch", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--quick", action="store_true",
                        help="the check run: judge only fd/thread/process growth and that the program answers")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    # Every goal is judged after this: ten minutes, or a third of a shorter run.
    warm_up = min(600.0, args.minutes * 20.0)

    package = os.path.join(args.scratch, "Dauerlauf.vorlane")
    make_media(os.path.join(package, "Media"))
    live = LiveServer(("127.0.0.1", 0), LivePage)
    threading.Thread(target=live.serve_forever, daemon=True).start()
    token = secrets.token_hex(32)
    # The fade cue's time of day: a few minutes ahead, so it fires in the run
    # (a short run still shows that the schedule is read).
    minute = (time.localtime().tm_hour * 60 + time.localtime().tm_min + min(3, max(1, int(args.minutes / 3)))) % 1440
    made = subprocess.run([args.maker, package, token, f"http://127.0.0.1:{live.server_port}/", str(minute)],
                          capture_output=True, text=True, check=True)
    plan = dict(line.split("=", 1) for line in made.stdout.split())
    first_cue = plan["first"].lower()
    lengths = [float(x) for x in plan["lengths"].split(",")]
    # A group's next cue starts when the one before has ended: the crossfade
    # is the picture's transition into it, it shortens nothing.
    period = sum(lengths)

    app_log = open(os.path.join(args.out, "program.log"), "w", encoding="utf-8")
    app = subprocess.Popen([args.app, package], stdout=app_log, stderr=subprocess.STDOUT)
    screen = Screen(args.screen, open(os.path.join(args.out, "screen.log"), "w", encoding="utf-8"),
                    float(plan["crossfade"]))
    tablet = Tablet(token, first_cue, open(os.path.join(args.out, "pushes.log"), "w", encoding="utf-8"))
    failures = []
    rows = []
    try:
        deadline = time.monotonic() + 180
        while True:
            if app.poll() is not None:
                raise RuntimeError(f"the program ended at the start ({app.returncode})")
            try:
                tablet.connect()
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(1)
        status, body = tablet.request("POST", "/go")
        if status != 200:
            raise RuntimeError(f"POST /go answered {status}: {body[:200]!r}")
        if not tablet.wait_for_pass(0, time.monotonic() + 120):
            raise RuntimeError("the loop did not start")
        started = tablet.pass_starts[0]
        total = args.minutes * 60.0
        every = min(60.0, total / 6.0)
        # Samples at the same moment of a pass (1 s into its first video), so
        # the counts compare like with like.
        next_at = started
        while True:
            with tablet.lock:
                count = len(tablet.pass_starts)
            if not tablet.wait_for_pass(count, time.monotonic() + 4 * period + 60):
                failures.append("no pass of the loop began for a long time")
                break
            with tablet.lock:
                begun = tablet.pass_starts[-1]
            if begun < next_at:
                continue
            time.sleep(max(0.0, begun + 1.0 - time.monotonic()))
            if app.poll() is not None:
                failures.append(f"the program ended ({app.returncode})")
                break
            row = sample(app.pid, tablet, started)
            rows.append(row)
            # What the descriptors point at, kept beside the CSV: a growing
            # count is read from the difference of two of these.
            with open(os.path.join(args.out, f"fds-{len(rows):03d}.txt"), "w", encoding="utf-8") as listing:
                for fd in sorted(os.listdir(f"/proc/{app.pid}/fd"), key=int):
                    try:
                        listing.write(f"{fd} {os.readlink(f'/proc/{app.pid}/fd/{fd}')}\n")
                    except OSError:
                        pass
            log(" ".join(f"{k}={v}" for k, v in row.items()))
            if tablet.closed:
                failures.append(f"the push stream ended: {tablet.closed}")
                break
            next_at = begun + every - 0.5 * period
            if row["seconds"] >= total:
                break
    except (RuntimeError, OSError, ConnectionError) as error:
        failures.append(str(error))
    finally:
        if app.poll() is None:
            app.send_signal(signal.SIGTERM)
            try:
                app.wait(30)
            except subprocess.TimeoutExpired:
                app.kill()
                app.wait()
        app_log.close()
        screen.stop()
        live.shutdown()

    with open(os.path.join(args.out, "soak.csv"), "w", encoding="utf-8") as csv:
        if rows:
            csv.write(",".join(rows[0]) + "\n")
            for row in rows:
                csv.write(",".join(str(v) for v in row.values()) + "\n")

    summary = [f"minutes: {args.minutes:g}   samples: {len(rows)}   pushes read: {tablet.pushes}   "
               f"live page figures served: {LivePage.ticks}"]
    warm = [row for row in rows if row["seconds"] >= warm_up]
    if len(warm) >= 2:
        first, last = warm[0], warm[-1]
        summary.append(f"warm-up ends at {first['seconds']:.0f} s; judged over {last['seconds'] - first['seconds']:.0f} s")
        rss_growth = growth_per_hour(warm, "rss_kb")
        web_growth = growth_per_hour(warm, "children_rss_kb")
        summary.append(f"RSS {first['rss_kb']} -> {last['rss_kb']} kB ({rss_growth:+.2f} %/h), "
                       f"PSS {first['pss_kb']} -> {last['pss_kb']} kB ({growth_per_hour(warm, 'pss_kb'):+.2f} %/h)")
        summary.append(f"web processes RSS {first['children_rss_kb']} -> {last['children_rss_kb']} kB "
                       f"({web_growth:+.2f} %/h), PSS {first['children_pss_kb']} -> {last['children_pss_kb']} kB")
        counts = ("fds", "threads", "children", "gst_threads", "sink_inputs", "sound_queue_ms")
        summary.append("   ".join(f"{key} {first[key]} -> {last[key]} (max {max(r[key] for r in warm)})"
                                    for key in counts))
        judged = ("fds", "threads", "children") if args.quick else counts[:-1]
        # Grown is what the last samples all hold above the most the first
        # ones held: a count that goes up and down with the moment of a
        # sample (a thread of a pool, a pipeline closing) is not growth, one
        # that stays up is.
        edge = max(1, min(3, len(warm) // 2))
        for key in judged:
            start = max(row[key] for row in warm[:edge])
            end = min(row[key] for row in warm[-edge:])
            if end > start:
                failures.append(f"{key} grew from {start} to {end}")
        if not args.quick:
            # A queue may be a frame's worth fuller at one sample than at another.
            if last["sound_queue_ms"] > first["sound_queue_ms"] + 100:
                failures.append(f"sound waiting at the sound server grew from {first['sound_queue_ms']} ms "
                                f"to {last['sound_queue_ms']} ms")
            for key, growth in (("RSS", rss_growth), ("web processes", web_growth)):
                if growth >= 1.0:
                    failures.append(f"{key} grow {growth:.2f} %/h (goal < 1 %/h)")
    elif not failures:
        failures.append("too few samples after the warm-up")
    if rows and not all(row["answers"] for row in rows):
        failures.append("the program did not answer GET /state at every sample")

    # The timing goals hold after the warm-up, like the others: the loop's
    # first pass waits for its pages to load the first time, and every later
    # start keeps that wait. The n-th pass counts from the first pass after
    # the warm-up; the whole run from the first pass is shown beside it.
    # The screen is judged: it shows the pass as the audience sees it. The
    # tablet's view (the pushes' arrivals) is shown beside it; a push leaves
    # at the server's next comparison, so it resolves only 100 ms and more.
    def timing_of(name, starts, resolution):
        lines = []
        if len(starts) >= 2:
            whole = loop_timing(starts, period)
            lines.append(f"{name}, whole run from the first pass: {len(starts)} passes, longest "
                         f"{whole['longest']:.3f} s, worst single start {whole['worst'] * 1000:+.1f} ms, "
                         f"drift (fitted) {whole['fitted'] * 1000:+.1f} ms")
        judged = [t for t in starts if t - starts[0] >= warm_up]
        after_warm_up = len(judged) >= 2
        if not after_warm_up:
            judged = starts
        if len(judged) < 2:
            return lines, None
        timing = loop_timing(judged, period)
        judged_as = "passes after the warm-up" if after_warm_up else "passes (too few after the warm-up: all)"
        lines.append(f"{name}, {judged_as}: {len(judged)} from {judged[0] - starts[0]:.0f} s, planned period "
                     f"{period:.3f} s, seen mean {timing['mean']:.4f} s, shortest {timing['shortest']:.3f} s, "
                     f"longest {timing['longest']:.3f} s")
        lines.append(f"{name}, n-th pass start against n x planned: worst single {timing['worst'] * 1000:+.1f} ms, "
                     f"last {timing['last'] * 1000:+.1f} ms, drift over the run (fitted) "
                     f"{timing['fitted'] * 1000:+.1f} ms ({resolution})")
        return lines, timing

    with screen.lock:
        screen_starts = list(screen.pass_starts)
        first_pictures = list(screen.first_pictures)
    seen_frame = screen.frame()
    # One frame of the output: what the screen shows between two pictures,
    # never less than the 60th of a second the program draws for.
    frame = max(1.0 / 60.0, seen_frame or 0.0)
    tolerance = SCREEN_EVERY_MS / 1000.0
    summary.append(f"screen: Video 1's fade-in at ({SCREEN_SPOT[0]}, {SCREEN_SPOT[1]}), read every "
                   f"{SCREEN_EVERY_MS} ms; one frame on the screen "
                   + (f"{seen_frame * 1000:.1f} ms" if seen_frame else "not seen"))
    lines, timing = timing_of("screen", screen_starts, f"read every {SCREEN_EVERY_MS} ms")
    summary.extend(lines)
    # The first picture of each fade, as a frame happened to show it.
    summary.extend(timing_of("first picture", first_pictures, "moves with the moments frames are drawn")[0][1:])
    tablet_lines, _ = timing_of("tablet", tablet.pass_starts, f"arrivals resolve {RESOLUTION * 1000:.0f} ms and more")
    summary.extend(tablet_lines)
    if screen.ended and screen.ended[0] not in (0, -signal.SIGTERM):
        failures.append(f"the screen could not be read ({screen.ended[0]}): {screen.ended[1]}")
    if not args.quick:
        if timing is None:
            failures.append("the screen showed no pass of the loop")
        else:
            if abs(timing['fitted']) > 0.1:
                failures.append(f"the loop drifts {timing['fitted'] * 1000:+.0f} ms over the run (goal ± 100 ms)")
            if abs(timing['worst']) > 0.1 + tolerance:
                failures.append(f"a pass starts {timing['worst'] * 1000:+.0f} ms off its planned time "
                                f"(goal ± 100 ms)")
            if timing['longest'] > period + frame + tolerance:
                failures.append(f"a pass took {timing['longest']:.3f} s on the screen (planned {period:.3f} s "
                                f"+ 1 frame of {frame * 1000:.1f} ms)")
        # The screen and the tablet count the same passes, give or take the
        # one that runs when the run ends.
        if abs(len(first_pictures) - len(tablet.pass_starts)) > 1:
            failures.append(f"the screen showed {len(first_pictures)} passes, the tablet saw "
                            f"{len(tablet.pass_starts)}")

    unexpected = []
    with open(os.path.join(args.out, "program.log"), encoding="utf-8", errors="replace") as program_log:
        for line in program_log:
            if not any(pattern.search(line) for pattern in EXPECTED_LINES):
                unexpected.append(line.rstrip())
    summary.append(f"unexpected log lines: {len(unexpected)}")
    summary.extend(f"  | {line}" for line in unexpected[:20])
    if unexpected and not args.quick:
        failures.append(f"{len(unexpected)} unexpected lines in the program's log")

    summary.extend(f"MISSED: {failure}" for failure in failures)
    summary.append("result: " + ("missed" if failures else "all goals met"))
    text = "\n".join(summary) + "\n"
    with open(os.path.join(args.out, "summary.txt"), "w", encoding="utf-8") as out:
        out.write(text)
    sys.stdout.write(text)
    sys.stdout.write(f"summary: {os.path.join(args.out, 'summary.txt')}   per minute: "
                     f"{os.path.join(args.out, 'soak.csv')}\n")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
