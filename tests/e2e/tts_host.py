"""A stand-in translation host for the end-to-end tests: answers /gettts with an MP3 and logs each request line.

tts_host.py MP3 LOG [hold]: with "hold", each answer is held back for two minutes first, as a host that
is slow to answer would."""
import http.server
import sys
import time

mp3 = open(sys.argv[1], "rb").read()
log = open(sys.argv[2], "a", buffering=1)
hold = len(sys.argv) > 3 and sys.argv[3] == "hold"


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        log.write(self.path + "\n")
        if not self.path.startswith("/gettts?"):
            self.send_error(404)
            return
        if hold:
            time.sleep(120)
        self.send_response(200)
        self.send_header("Content-Type", "audio/mpeg")
        self.send_header("Content-Length", str(len(mp3)))
        self.end_headers()
        self.wfile.write(mp3)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
