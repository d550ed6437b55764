"""A host that takes every connection and never says a word, for the end-to-end tests: prints its port,
then counts the connections it holds in LOG (one line each)."""
import socket
import sys
import threading

log = open(sys.argv[1], "a", buffering=1)
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(16)
print(server.getsockname()[1], flush=True)
held = []


def hold(connection):
    held.append(connection)
    log.write("connected\n")
    # Reads whatever comes and answers nothing, until the peer goes.
    while connection.recv(4096):
        pass


while True:
    connection, _ = server.accept()
    threading.Thread(target=hold, args=(connection,), daemon=True).start()
