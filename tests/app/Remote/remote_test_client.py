#!/usr/bin/python3
"""Independent clients of the remote server for its tests and benchmark.

Every mode talks to the address it is given (the tests give loopback
addresses only) and ends by itself within its time limit.

  raw HOST PORT [--shut-wr] [--stall SECONDS]
                                     send stdin in one send, print what comes
                                     back until the server ends the stream;
                                     stderr says "eof", "reset" or "timeout";
                                     with --stall, a small receive buffer and
                                     no reading for SECONDS once the answer
                                     has begun
  idle HOST PORT COUNT SECONDS [--gate]
                                     (with --gate after a line on stdin)
                                     open COUNT silent connections, print
                                     "ready N", hold them until stdin ends or
                                     SECONDS pass, print "closed M" (how many
                                     the server had closed meanwhile)
  ws URL TOKEN COUNT SECONDS         WebSocket client with a bearer token
                                     (empty: none); prints "status CODE" when
                                     refused, else "open", "message TEXT" per
                                     message and "closed CODE"; stops after
                                     COUNT messages or SECONDS
  sleeper HOST PORT TOKEN SECONDS [PINGS]
                                     WebSocket upgrade with a small receive
                                     buffer, "open", then (optionally) PINGS
                                     pings of 125 bytes, "sent", then no
                                     reading until stdin ends or SECONDS pass;
                                     at last reads what is left: "ending E"
  frames HOST PORT TOKEN HEX         WebSocket upgrade, the frame bytes HEX,
                                     then reads until the server ends:
                                     "close CODE" per close frame, "ending E"
  burst HOST PORT TOKEN COUNT        COUNT upgrades sent before any answer is
                                     read, "sent", then "switched N": how many
                                     got 101
  wsmany URL TOKEN COUNT SECONDS [ROUNDS]
                                     COUNT listeners; "ready" once each has
                                     its first message, then per round
                                     "latest T" with the monotonic time at
                                     which the last of them received its
                                     next message
"""

import asyncio
import base64
import os
import select
import socket
import sys
import time


def small_socket(host, port):
    """A connection whose peer soon sees a full window when it is not read."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    sock.settimeout(10)
    sock.connect((host, int(port)))
    return sock


def raw(host, port, shut_wr, stall=None):
    data = sys.stdin.buffer.read()
    if stall is None:
        sock = socket.create_connection((host, int(port)), timeout=10)
    else:
        sock = small_socket(host, port)
    if data:
        sock.sendall(data)
    if shut_wr:
        sock.shutdown(socket.SHUT_WR)
    if stall is not None:
        # The stall counts from the answer's first bytes, when the server
        # has begun writing.
        sock.recv(1, socket.MSG_PEEK)
        time.sleep(float(stall))
        # Now read at full speed: a 4 KB window would take many seconds.
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 22)
    received = b""
    ending = "eof"
    deadline = time.monotonic() + 10
    try:
        while True:
            sock.settimeout(max(0.01, deadline - time.monotonic()))
            chunk = sock.recv(65536)
            if not chunk:
                break
            received += chunk
    except socket.timeout:
        ending = "timeout"
    except ConnectionResetError:
        ending = "reset"
    sys.stdout.buffer.write(received)
    sys.stdout.flush()
    sys.stderr.write(ending + "\n")
    return 0


def idle(host, port, count, seconds, *flags):
    if "--gate" in flags:
        sys.stdin.buffer.readline()
    sockets = []
    for _ in range(int(count)):
        sock = socket.create_connection((host, int(port)), timeout=5)
        sockets.append(sock)
    print("ready", len(sockets), flush=True)
    deadline = time.monotonic() + float(seconds)
    while time.monotonic() < deadline:
        readable, _, _ = select.select([sys.stdin], [], [], 0.05)
        if readable and not sys.stdin.buffer.read1(1):
            break
    closed = 0
    for sock in sockets:
        sock.setblocking(False)
        try:
            if sock.recv(1) == b"":
                closed += 1
        except BlockingIOError:
            pass
        except ConnectionResetError:
            closed += 1
        sock.close()
    print("closed", closed, flush=True)
    return 0


def upgrade_request(token):
    key = base64.b64encode(os.urandom(16)).decode()
    return ("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: " + key + "\r\nSec-WebSocket-Version: 13\r\n"
            "Authorization: Bearer " + token + "\r\n\r\n").encode()


def read_head(sock):
    """The answer's header block and the bytes already behind it."""
    received = b""
    while b"\r\n\r\n" not in received:
        chunk = sock.recv(4096)
        if not chunk:
            break
        received += chunk
    head, _, rest = received.partition(b"\r\n\r\n")
    return head, rest


def masked(opcode, payload):
    mask = os.urandom(4)
    size = len(payload)
    if size < 126:
        length = bytes([0x80 | size])
    elif size < 65536:
        length = bytes([0x80 | 126]) + size.to_bytes(2, "big")
    else:
        length = bytes([0x80 | 127]) + size.to_bytes(8, "big")
    body = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
    return bytes([0x80 | opcode]) + length + mask + body


def read_to_end(sock, seconds=10):
    """Everything until the server ends the stream, and how it ended."""
    received = b""
    deadline = time.monotonic() + seconds
    try:
        while True:
            sock.settimeout(max(0.01, deadline - time.monotonic()))
            chunk = sock.recv(65536)
            if not chunk:
                return received, "eof"
            received += chunk
    except socket.timeout:
        return received, "timeout"
    except ConnectionResetError:
        return received, "reset"


def server_frames(data):
    """(opcode, payload) of the unmasked frames the server sent."""
    frames = []
    at = 0
    while at + 2 <= len(data):
        opcode = data[at] & 0x0F
        size = data[at + 1] & 0x7F
        at += 2
        if size == 126:
            size = int.from_bytes(data[at:at + 2], "big")
            at += 2
        elif size == 127:
            size = int.from_bytes(data[at:at + 8], "big")
            at += 8
        if at + size > len(data):
            break
        frames.append((opcode, data[at:at + size]))
        at += size
    return frames


def sleeper(host, port, token, seconds, pings="0"):
    sock = small_socket(host, port)
    sock.sendall(upgrade_request(token))
    head, _ = read_head(sock)
    if not head.startswith(b"HTTP/1.1 101"):
        print("refused", flush=True)
        return 1
    print("open", flush=True)
    ping = masked(0x9, b"p" * 125)
    batch = ping * 1000
    for _ in range(int(pings) // 1000):
        sock.sendall(batch)
    print("sent", flush=True)
    deadline = time.monotonic() + float(seconds)
    while time.monotonic() < deadline:
        readable, _, _ = select.select([sys.stdin], [], [], 0.05)
        if readable and not sys.stdin.buffer.read1(1):
            break
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 22)
    _, ending = read_to_end(sock, 5)
    print("ending", ending, flush=True)
    return 0


def frames(host, port, token, hex_frame):
    sock = socket.create_connection((host, int(port)), timeout=10)
    sock.sendall(upgrade_request(token))
    head, rest = read_head(sock)
    if not head.startswith(b"HTTP/1.1 101"):
        print("refused", flush=True)
        return 1
    sock.sendall(bytes.fromhex(hex_frame))
    received, ending = read_to_end(sock)
    for opcode, payload in server_frames(rest + received):
        if opcode == 0x8:
            print("close", int.from_bytes(payload[:2], "big"), flush=True)
    print("ending", ending, flush=True)
    return 0


def burst(host, port, token, count):
    sockets = []
    for _ in range(int(count)):
        sock = socket.create_connection((host, int(port)), timeout=10)
        sock.sendall(upgrade_request(token))
        sockets.append(sock)
    print("sent", flush=True)
    switched = 0
    for sock in sockets:
        try:
            head, _ = read_head(sock)
            switched += 1 if head.startswith(b"HTTP/1.1 101") else 0
        except OSError:
            pass
    print("switched", switched, flush=True)
    for sock in sockets:
        sock.close()
    return 0


def headers(token):
    return {"Authorization": "Bearer " + token} if token else {}


async def listen(url, token, count, seconds):
    import websockets
    try:
        async with websockets.connect(url, extra_headers=headers(token), max_size=2**22) as ws:
            print("open", flush=True)
            received = 0
            while received < count:
                message = await ws.recv()
                received += 1
                print("message", message, flush=True)
    except websockets.exceptions.InvalidStatusCode as refused:
        print("status", refused.status_code, flush=True)
    except websockets.exceptions.ConnectionClosed as closed:
        print("closed", closed.code, flush=True)


def ws(url, token, count, seconds):
    try:
        asyncio.run(asyncio.wait_for(listen(url, token, int(count), float(seconds)), float(seconds)))
    except asyncio.TimeoutError:
        print("timeout", flush=True)
    return 0


async def many(url, token, count, rounds):
    import websockets
    connections = [await websockets.connect(url, extra_headers=headers(token), max_size=2**22)
                   for _ in range(count)]
    for connection in connections:
        await connection.recv()
    print("ready", flush=True)
    for _ in range(rounds):
        times = await asyncio.gather(*(second(connection) for connection in connections))
        print("latest", repr(max(times)), flush=True)
    for connection in connections:
        await connection.close()


async def second(connection):
    await connection.recv()
    return time.monotonic()


def wsmany(url, token, count, seconds, rounds="1"):
    try:
        asyncio.run(asyncio.wait_for(many(url, token, int(count), int(rounds)), float(seconds)))
    except asyncio.TimeoutError:
        print("timeout", flush=True)
    return 0


if __name__ == "__main__":
    mode, args = sys.argv[1], sys.argv[2:]
    if mode == "raw":
        stall = args[args.index("--stall") + 1] if "--stall" in args else None
        sys.exit(raw(args[0], args[1], "--shut-wr" in args[2:], stall))
    if mode == "sleeper":
        sys.exit(sleeper(*args))
    if mode == "frames":
        sys.exit(frames(*args))
    if mode == "burst":
        sys.exit(burst(*args))
    if mode == "idle":
        sys.exit(idle(*args))
    if mode == "ws":
        sys.exit(ws(*args))
    if mode == "wsmany":
        sys.exit(wsmany(*args))
    sys.exit("unknown mode " + mode)
