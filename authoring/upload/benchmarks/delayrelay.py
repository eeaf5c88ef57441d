"""A relay on loopback that holds every chunk it passes on for a set time
in each direction, order kept: a server that many milliseconds away, for the
connections that go through it (the upload benchmark's command connection).

    python3 delayrelay.py TARGET_PORT DELAY_MS

Listens on 127.0.0.1 on a free port, prints that port on a line of its own
once it accepts connections, relays each connection to 127.0.0.1:TARGET_PORT,
and ends when the process that started it is gone."""

import asyncio
import os
import sys
import time


async def pipe(reader, writer, delay):
    held = asyncio.Queue()

    async def take():
        while True:
            data = await reader.read(65536)
            await held.put((time.monotonic() + delay, data))
            if not data:
                return

    async def give():
        while True:
            due, data = await held.get()
            wait = due - time.monotonic()
            if wait > 0:
                await asyncio.sleep(wait)
            if not data:
                try:
                    writer.write_eof()
                except OSError:
                    pass
                return
            writer.write(data)
            await writer.drain()

    try:
        await asyncio.gather(take(), give())
    except (ConnectionError, OSError):
        pass
    finally:
        writer.close()


async def main():
    target = int(sys.argv[1])
    delay = float(sys.argv[2]) / 1000.0
    parent = os.getppid()

    async def relay(client_reader, client_writer):
        try:
            server_reader, server_writer = await asyncio.open_connection("127.0.0.1", target)
        except OSError:
            client_writer.close()
            return
        await asyncio.gather(pipe(client_reader, server_writer, delay), pipe(server_reader, client_writer, delay))

    listener = await asyncio.start_server(relay, "127.0.0.1", 0)
    print(listener.sockets[0].getsockname()[1], flush=True)
    while os.getppid() == parent:
        await asyncio.sleep(0.5)


asyncio.run(main())
