#!/usr/bin/python3
"""Independent clients of the remote server for its tests and benchmark.

Every mode talks to the address it is given (the tests give loopback
addresses only) and ends by itself within its time limit.

  raw HOST PORT [--shut-wr]          send stdin in one send, print what comes
                                     back until the server ends the stream;
                                     stderr says "eof", "reset" or "timeout"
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
  wsmany URL TOKEN COUNT SECONDS [ROUNDS]
                                     COUNT listeners; "ready" once each has
                                     its first message, then per round
                                     "latest T" with the monotonic time at
                                     which the last of them received its
                                     next message
"""

import asyncio
import select
import socket
import sys
import time


def raw(host, port, shut_wr):
    data = sys.stdin.buffer.read()
    sock = socket.create_connection((host, int(port)), timeout=10)
    if data:
        sock.sendall(data)
    if shut_wr:
        sock.shutdown(socket.SHUT_WR)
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
        sys.exit(raw(args[0], args[1], "--shut-wr" in args[2:]))
    if mode == "idle":
        sys.exit(idle(*args))
    if mode == "ws":
        sys.exit(ws(*args))
    if mode == "wsmany":
        sys.exit(wsmany(*args))
    sys.exit("unknown mode " + mode)
