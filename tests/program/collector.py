#!/usr/bin/env python3
"""Runs the statistics collector (tarrowick-stats) as a process, the way an operator would, and checks it.

Modes:
  answers     every answer code of POST /api/game-stats and of the read side, the CORS preflight, the rate limit,
              the token, slow and oversized clients, the connection limit, SIGTERM.
  kill        kill -9 under load (both --sqlite-sync modes): every record that got a 204 is in the database
              afterwards; SIGTERM under load: the same, and a clean exit.
  faults      a database that cannot be opened stops the start with a message and exit 1; a database that fails
              later (locked by another process) gives 503, not a crash, and the collector recovers.
  postgresql  a throw-away PostgreSQL cluster (initdb and pg_ctl in a temporary folder, as an unprivileged user):
              the storage tests of trw_tests against it, then the collector itself, including 503 while the
              database is down and recovery once it is back.

Everything listens on 127.0.0.1, on ports the system picks.
"""
import argparse
import contextlib
import http.client
import json
import os
import pwd
import re
import shutil
import signal
import socket
import sqlite3
import ssl
import subprocess
import sys
import tempfile
import threading
import time

RECORD = {"game": "tarrowick", "score": 57, "sliced": 12, "maxCombo": 3, "endReason": "misses",
          "durationSec": 42, "platform": "apk", "lang": "zh", "build": "v2"}


def record(**changes):
    r = dict(RECORD)
    r.update(changes)
    return json.dumps(r, separators=(",", ":"))


class Collector:
    """One tarrowick-stats process on 127.0.0.1:0; its port is read from its first line."""

    def __init__(self, exe, db, *extra, env=None):
        self.proc = subprocess.Popen([exe, "--listen", "127.0.0.1:0", "--db", db, *extra], stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, env=env)
        line = self.proc.stdout.readline()
        m = re.search(r"listening on https?://127\.0\.0\.1:(\d+)", line)
        if not m:
            self.proc.kill()
            raise SystemExit("collector did not start: %r %s" % (line, self.proc.stderr.read()))
        self.port = int(m.group(1))
        # Keep reading its output so it never blocks on a full pipe.
        self.err_lines = []
        threading.Thread(target=self._drain, daemon=True).start()
        threading.Thread(target=lambda: self.proc.stdout.read(), daemon=True).start()

    def _drain(self):
        for line in self.proc.stderr:
            self.err_lines.append(line)

    def request(self, method, path, body=None, headers=None, timeout=15):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            c.request(method, path, body=body, headers=headers or {})
            r = c.getresponse()
            return r.status, dict(r.getheaders()), r.read()
        finally:
            c.close()

    def post(self, body, content_type="application/json", **headers):
        h = {"Content-Type": content_type} if content_type else {}
        h.update(headers)
        return self.request("POST", "/api/game-stats", body, h)

    def summary(self, days=30):
        status, _, body = self.request("GET", "/api/summary?days=%d" % days)
        assert status == 200, (status, body, "".join(self.err_lines[-5:]))
        return json.loads(body)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            self.proc.wait(timeout=30)
        return self.proc.returncode


failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL", what)


def error_field(body):
    return json.loads(body).get("field")


def mode_answers(exe, tmp):
    db = os.path.join(tmp, "answers.db")
    c = Collector(exe, db, "--rate", "0", "--read-timeout", "1", "--max-connections", "4",
                  "--allow-origin", "http://game.test", "--allow-origin", "http://other.test")
    try:
        table = [
            # (method, content type, body, expected status, field the error names)
            ("POST", "application/json", record(), 204, None),
            ("POST", "application/json; charset=utf-8", record(lang="en", endReason="bomb"), 204, None),
            ("POST", "Application/JSON;charset=\"UTF-8\"", record(lang="hant"), 204, None),
            ("POST", "text/plain", record(), 415, None),
            ("POST", "application/json; charset=latin1", record(), 415, None),
            ("POST", None, record(), 415, None),
            ("POST", "application/json", record(score=-1), 400, "score"),
            ("POST", "application/json", record(lang="fr"), 400, "lang"),
            ("POST", "application/json", record()[:-1] + ',"ip":"1.2.3.4"}', 400, "ip"),
            ("POST", "application/json", "", 400, None),
            ("POST", "application/json", "x" * 5000, 413, None),
            ("POST", "application/json", record()[:-1] + ',"pad":"' + "y" * 4100 + '"}', 413, None),
            ("GET", None, None, 405, None),
            ("PUT", "application/json", record(), 405, None),
            ("DELETE", None, None, 405, None),
        ]
        for method, ctype, body, status, field in table:
            headers = {"Content-Type": ctype} if ctype else {}
            got, h, text = c.request(method, "/api/game-stats", body.encode() if body is not None else None, headers)
            check(got == status, "%s %s %.40r: %d, expected %d (%r)" % (method, ctype, body, got, status, text))
            if status >= 400 and got == status:
                lines = text.decode().strip().split("\n")
                check(len(lines) == 1 and "error" in json.loads(lines[0]), "one-line JSON error: %r" % text)
                if field:
                    check(error_field(text) == field, "error names %s: %r" % (field, text))
            if status == 405 and got == 405:
                check("POST" in h.get("Allow", ""), "405 says what is allowed")
        check(c.summary()["games"] == 3, "three records stored")

        # CORS: a listed origin is echoed, another one is not; the preflight says what may be sent.
        s, h, _ = c.request("OPTIONS", "/api/game-stats", headers={
            "Origin": "http://game.test", "Access-Control-Request-Method": "POST",
            "Access-Control-Request-Headers": "content-type"})
        check(s == 204 and h.get("Access-Control-Allow-Origin") == "http://game.test", "preflight of a listed origin")
        check(h.get("Access-Control-Allow-Methods") == "POST" and h.get("Access-Control-Allow-Headers") == "Content-Type"
              and int(h.get("Access-Control-Max-Age", "0")) > 0, "preflight methods, headers and max-age: %r" % h)
        check("Access-Control-Allow-Credentials" not in h, "no credentials")
        s, h, _ = c.request("OPTIONS", "/api/game-stats", headers={"Origin": "http://evil.test"})
        check("Access-Control-Allow-Origin" not in h, "an unlisted origin is not allowed")
        s, h, _ = c.post(record(), Origin="http://other.test")
        check(s == 204 and h.get("Access-Control-Allow-Origin") == "http://other.test", "POST answer carries CORS")

        # The read side: summary, bad days, health, dashboard.
        check(c.request("GET", "/api/summary?days=0")[0] == 400, "days=0 refused")
        check(c.request("GET", "/api/summary?days=abc")[0] == 400, "days=abc refused")
        s, _, body = c.request("GET", "/healthz")
        check(s == 200 and json.loads(body)["status"] == "ok", "healthz ok")
        s, h, body = c.request("GET", "/")
        check(s == 200 and b"chart.umd.js" in body and h.get("Content-Type", "").startswith("text/html"), "dashboard")
        s, _, body = c.request("GET", "/dashboard/vendor/chart.umd.js")
        check(s == 200 and b"Chart.js v4" in body[:200], "the charting library is served by the collector")
        check(c.request("GET", "/nothing-here")[0] == 404, "404 elsewhere")

        # A client that sends half a request and stops is cut off after the read time-out (1 s here).
        slow = socket.create_connection(("127.0.0.1", c.port))
        slow.sendall(b"POST /api/game-stats HTTP/1.1\r\nHost: x\r\n")
        slow.settimeout(5)
        start = time.time()
        with contextlib.suppress(OSError):
            while slow.recv(1024):
                pass
        check(time.time() - start < 4, "a stuck client is cut off after the read time-out")
        slow.close()
        # An oversized header is refused without being kept.
        s, _, _ = c.request("GET", "/healthz", headers={"X-Big": "z" * 20000})
        check(s in (400, 431), "an oversized header is refused (%d)" % s)

        # Connection limit (4 here): four idle clients hold every worker; a fifth waits until one leaves.
        idle = [socket.create_connection(("127.0.0.1", c.port)) for _ in range(4)]
        time.sleep(0.2)
        waiting = http.client.HTTPConnection("127.0.0.1", c.port, timeout=0.5)
        try:
            waiting.request("GET", "/healthz")
            waiting.getresponse()
            check(False, "a fifth connection was served while four held every worker")
        except (socket.timeout, TimeoutError):
            pass
        waiting.close()
        for s_ in idle:
            s_.close()
        check(c.request("GET", "/healthz", timeout=5)[0] == 200, "served again once the idle clients left")
    finally:
        check(c.stop() == 0, "SIGTERM: exit 0")

    # The rate limit per address, and the token of the read side.
    c = Collector(exe, db, "--rate", "3", "--dashboard-token", "t0ken")
    try:
        codes = [c.post(record())[0] for _ in range(5)]
        check(codes == [204, 204, 204, 429, 429], "rate of 3 a minute: %r" % codes)
        s, h, _ = c.post(record())
        check(int(h.get("Retry-After", "0")) >= 1, "429 says when to come back")
        check(c.request("GET", "/api/summary")[0] == 401, "summary without the token")
        check(c.request("GET", "/api/summary", headers={"Authorization": "Bearer wrong"})[0] == 401, "wrong token")
        s, _, body = c.request("GET", "/api/summary", headers={"Authorization": "Bearer t0ken"})
        check(s == 200 and json.loads(body)["games"] == 7, "summary with the token")
        check(c.request("GET", "/healthz")[0] == 200, "healthz needs no token")
        check(not any("t0ken" in l for l in c.err_lines), "the token is never logged")
    finally:
        check(c.stop() == 0, "SIGTERM: exit 0")

    # TLS at the collector: a self-signed certificate made for the test.
    cert, key = os.path.join(tmp, "cert.pem"), os.path.join(tmp, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "1", "-subj", "/CN=127.0.0.1"], check=True, capture_output=True)
    c = Collector(exe, db, "--tls-cert", cert, "--tls-key", key)
    try:
        context = ssl.create_default_context(cafile=cert)
        context.check_hostname = False
        conn = http.client.HTTPSConnection("127.0.0.1", c.port, context=context, timeout=10)
        conn.request("POST", "/api/game-stats", record(), {"Content-Type": "application/json"})
        check(conn.getresponse().status == 204, "a record over HTTPS")
        conn.close()
    finally:
        check(c.stop() == 0, "SIGTERM: exit 0")
    r = subprocess.run([exe, "--listen", "127.0.0.1:0", "--db", db, "--tls-cert", key, "--tls-key", cert],
                       capture_output=True, text=True, timeout=30)
    check(r.returncode == 1 and "TLS" in r.stderr, "unusable TLS files: exit 1 and a message: %r" % r.stderr)

    # Usage.
    r = subprocess.run([exe, "--no-such-option"], capture_output=True, text=True)
    check(r.returncode == 2 and "usage:" in r.stderr, "unknown option: usage and exit 2")
    r = subprocess.run([exe, "--help"], capture_output=True, text=True)
    check(r.returncode == 0 and "--dashboard-token" in r.stdout, "--help")


def mode_kill(exe, tmp):
    # Both ways of committing keep every acknowledged record through a kill of the process.
    for sync in ("full", "normal"):
        kill_under_load(exe, os.path.join(tmp, "kill-%s.db" % sync), sync, signal.SIGKILL)
    # SIGTERM under the same load: the requests in flight are answered and committed, and the exit is clean.
    kill_under_load(exe, os.path.join(tmp, "term.db"), "full", signal.SIGTERM)


def kill_under_load(exe, db, sync, sig):
    c = Collector(exe, db, "--rate", "0", "--sqlite-sync", sync)
    acknowledged = set()
    lock = threading.Lock()
    stop = threading.Event()

    def sender(worker):
        n = 0
        conn = http.client.HTTPConnection("127.0.0.1", c.port, timeout=5)
        while not stop.is_set():
            score = worker * 10000000 + n
            n += 1
            try:
                conn.request("POST", "/api/game-stats", record(score=score), {"Content-Type": "application/json"})
                r = conn.getresponse()
                r.read()
                if r.status == 204:
                    with lock:
                        acknowledged.add(score)
            except (OSError, http.client.HTTPException):
                return

    threads = [threading.Thread(target=sender, args=(w,)) for w in range(16)]
    for t in threads:
        t.start()
    time.sleep(1.5)
    os.kill(c.proc.pid, sig)
    code = c.proc.wait(timeout=30)
    if sig == signal.SIGTERM:
        check(code == 0, "SIGTERM under load: exit %d" % code)
    stop.set()
    for t in threads:
        t.join()
    stored = {row[0] for row in sqlite3.connect(db).execute("SELECT score FROM game_records")}
    lost = acknowledged - stored
    print("%s under load (--sqlite-sync %s): %d acknowledged, %d stored, %d lost" % (
        signal.Signals(sig).name, sync, len(acknowledged), len(stored), len(lost)))
    check(len(acknowledged) > 100, "the load reached the collector")
    check(not lost, "every acknowledged record is stored (lost %d)" % len(lost))


def mode_faults(exe, tmp):
    for db in ("/proc/no-such-folder/stats.db", "/dev/null/stats.db"):
        r = subprocess.run([exe, "--listen", "127.0.0.1:0", "--db", db], capture_output=True, text=True, timeout=30)
        check(r.returncode == 1 and "tarrowick-stats: cannot" in r.stderr and db in r.stderr,
              "unopenable %s: exit %d, %r" % (db, r.returncode, r.stderr))
    # A database that fails later: another process holds it locked.
    db = os.path.join(tmp, "faults.db")
    c = Collector(exe, db, "--rate", "0")
    try:
        check(c.post(record())[0] == 204, "stored before the fault")
        holder = sqlite3.connect(db, isolation_level=None)
        holder.execute("BEGIN EXCLUSIVE")
        s, h, body = c.post(record())
        check(s == 503 and "error" in json.loads(body) and "Retry-After" in h, "503 while locked: %d %r" % (s, body))
        check(c.proc.poll() is None, "the collector is still running")
        holder.execute("ROLLBACK")
        holder.close()
        check(c.post(record())[0] == 204, "stored again once the lock is gone")
        check(c.summary()["games"] == 2, "two records stored")
    finally:
        check(c.stop() == 0, "SIGTERM: exit 0")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def postgres_bin():
    base = "/usr/lib/postgresql"
    versions = sorted(os.listdir(base), key=lambda v: int(re.sub(r"\D", "", v) or 0)) if os.path.isdir(base) else []
    if not versions:
        raise SystemExit("no PostgreSQL server found: install Debian's postgresql (bash scripts/setup)")
    return os.path.join(base, versions[-1], "bin")


class Cluster:
    """A throw-away PostgreSQL cluster in a temporary folder, run as an unprivileged user when we are root."""

    def __init__(self, tmp, durable=False):
        # Tests run without flushing to disk (faster, and nothing to keep); the benchmark flushes as production does.
        self.durable = durable
        self.bin = postgres_bin()
        self.dir = os.path.join(tmp, "pg")
        os.makedirs(self.dir)
        self.prefix = []
        if os.getuid() == 0:
            user = pwd.getpwnam("nobody")
            os.chown(tmp, user.pw_uid, user.pw_gid)
            os.chown(self.dir, user.pw_uid, user.pw_gid)
            self.prefix = ["runuser", "-u", "nobody", "--"]
        self.port = free_port()
        self.run("initdb", "-D", self.dir, "-U", "trw", "--auth=trust", "-E", "UTF8", "--locale=C", "--no-sync")
        self.url = "postgresql://trw@127.0.0.1:%d/postgres" % self.port

    def run(self, tool, *args):
        r = subprocess.run(self.prefix + [os.path.join(self.bin, tool), *args], capture_output=True, text=True,
                           timeout=120, cwd="/")
        if r.returncode != 0:
            raise SystemExit("%s failed: %s%s" % (tool, r.stdout, r.stderr))

    def start(self):
        self.run("pg_ctl", "-D", self.dir, "-l", os.path.join(self.dir, "log"), "-w", "-o",
                 "-h 127.0.0.1 -p %d -k %s%s" % (self.port, self.dir, "" if self.durable else " -F"), "start")

    def stop(self, mode="fast"):
        self.run("pg_ctl", "-D", self.dir, "-m", mode, "-w", "stop")


def mode_postgresql(exe, tmp, tests_exe):
    cluster = Cluster(tmp)
    cluster.start()
    try:
        env = dict(os.environ, TRW_TEST_POSTGRES_URL=cluster.url)
        r = subprocess.run([tests_exe, "--gtest_filter=Databases/StorageTest.*/postgresql"], env=env,
                           capture_output=True, text=True, timeout=300)
        print(r.stdout[-3000:])
        check(r.returncode == 0 and "SKIPPED" not in r.stdout and "PASSED" in r.stdout, "storage tests on PostgreSQL")

        # Two collectors share the one database, as behind a load balancer.
        a = Collector(exe, cluster.url, "--rate", "0")
        b = Collector(exe, cluster.url, "--rate", "0")
        try:
            before = a.summary()["games"]

            codes = [a.post(record(score=i))[0] for i in range(5)] + [b.post(record(score=i))[0] for i in range(5)]
            check(codes == [204] * 10, "records stored through both collectors: %r" % codes)
            check(b.summary()["games"] == before + 10 and a.summary()["games"] == before + 10, "both see all ten")
            check(not any("password" in l for l in a.err_lines), "nothing secret in the log")
            # The database goes away: 503, not a crash; it comes back: stored again.
            cluster.stop("immediate")
            s, _, body = a.post(record())
            check(s == 503, "503 while the database is down: %d %r" % (s, body))
            check(a.request("GET", "/healthz")[0] == 503, "healthz says so")
            check(a.proc.poll() is None, "the collector is still running")
            cluster.start()
            check(a.post(record())[0] == 204, "stored again once the database is back")
            check(a.request("GET", "/healthz")[0] == 200, "healthz ok again")
        finally:
            check(a.stop() == 0 and b.stop() == 0, "SIGTERM: exit 0")
    finally:
        with contextlib.suppress(SystemExit):
            cluster.stop("immediate")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("exe")
    ap.add_argument("mode", choices=["answers", "kill", "faults", "postgresql"])
    ap.add_argument("--tests-exe")
    a = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="trw-collector-")
    try:
        if a.mode == "answers":
            mode_answers(a.exe, tmp)
        elif a.mode == "kill":
            mode_kill(a.exe, tmp)
        elif a.mode == "faults":
            mode_faults(a.exe, tmp)
        else:
            mode_postgresql(a.exe, tmp, a.tests_exe)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("collector %s: all checks passed" % a.mode)
    return 0


if __name__ == "__main__":
    sys.exit(main())
