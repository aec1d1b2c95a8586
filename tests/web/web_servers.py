# SPDX-License-Identifier: GPL-3.0-or-later
"""Private instances of the web servers that a school hosts the page with, Apache and nginx,
each with the sample settings of packaging/web/server/ in place, as a school puts them: the
page copied into the folder dimerello/ of the server's root, on a port of its own on
127.0.0.1, with a configuration of its own (never the system's service). Apache is set up
as a shared host is: Debian's own settings of types and compression, a list of types as
old as many hosts', expiry times of the host's, listings on, and only "AllowOverride
FileInfo Indexes" for the folder's .htaccess. nginx compresses texts on the fly, as many
sites' servers do.

Each has the interface of browser.Server that the page's tests use: url, stop() (the
network goes down) and restart() (it comes back at the same address)."""
import atexit
import http.client
import os
import pathlib
import re
import secrets
import shutil
import socket
import subprocess
import tempfile
import time

SAMPLES = pathlib.Path(__file__).resolve().parents[2] / "packaging" / "web" / "server"
FOLDER = "dimerello"
WAIT = 30.0
# Those a shared host has, with autoindex, whose listings the sample must leave empty.
APACHE_MODULES = ["mpm_event", "authz_core", "dir", "mime", "rewrite", "headers", "expires",
                  "filter", "deflate", "autoindex"]


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def answering(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


class StartFailed(RuntimeError):
    pass


class Host:
    """A server serving a copy of a page's folder until closed."""

    name = ""

    def __init__(self, site):
        self.work = pathlib.Path(tempfile.mkdtemp(prefix=f"dimerello-{self.name}-"))
        # A server that drops root's rights reads the copy as another user.
        os.chmod(self.work, 0o755)
        self.root = self.work / "www"
        self.folder = self.root / FOLDER
        shutil.copytree(site, self.folder)
        self.settings(self.folder)
        # Only this instance has it: a server of another test that took the same port
        # meanwhile is not taken for this one.
        self.token = f"ready-{secrets.token_hex(8)}.txt"
        (self.root / self.token).write_text("ready\n")
        self.process = None
        # Whoever only stops it (as browser.Server is stopped) leaves nothing behind.
        atexit.register(self.close)
        for _ in range(5):
            self.port = free_port()
            try:
                self.restart()
                break
            except StartFailed as failed:
                error = failed
        else:
            raise error
        self.url = f"http://127.0.0.1:{self.port}/{FOLDER}/"

    def settings(self, folder):
        """Puts the sample settings where the school puts them."""

    def command(self):
        raise NotImplementedError

    def log(self):
        logs = sorted(self.work.glob("*.log"))
        return "\n".join(f"{log.name}:\n{log.read_text(errors='replace')}" for log in logs)

    def ready(self):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=1)
        try:
            connection.request("GET", "/" + self.token)
            return connection.getresponse().status == 200
        except OSError:
            return False
        finally:
            connection.close()

    def restart(self):
        """Starts the server on its port, and returns once it answers."""
        if self.process:
            return
        (self.work / "server.conf").write_text(self.config(), encoding="utf-8")
        with open(self.work / "start.log", "ab") as said:
            self.process = subprocess.Popen(self.command(), stdin=subprocess.DEVNULL,
                                            stdout=said, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + WAIT
        while not self.ready():
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise StartFailed(f"{self.name} did not start on port {self.port}:\n"
                                  + self.log())
            time.sleep(0.05)

    def stop(self):
        """The network goes down: the server ends, and its port is closed."""
        if self.process:
            self.process.terminate()
            try:
                self.process.wait(timeout=WAIT)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            self.process = None
            deadline = time.monotonic() + WAIT
            while answering(self.port) and time.monotonic() < deadline:
                time.sleep(0.05)

    def close(self):
        self.stop()
        shutil.rmtree(self.work, ignore_errors=True)


class Apache(Host):
    name = "apache"

    def settings(self, folder):
        shutil.copyfile(SAMPLES / "htaccess.txt", folder / ".htaccess")

    def command(self):
        return ["/usr/sbin/apache2", "-d", str(self.work), "-f", str(self.work / "server.conf"),
                "-DFOREGROUND"]

    def old_types(self):
        """Debian's list of types as it was before WebAssembly and web app manifests, with
        JavaScript's older type."""
        path = self.work / "mime.types"
        lines = pathlib.Path("/etc/mime.types").read_text(encoding="utf-8").splitlines()
        kept = [line for line in lines
                if not line.startswith(("application/wasm", "application/manifest+json"))]
        old = [re.sub(r"^text/javascript\b", "application/javascript", line) for line in kept]
        path.write_text("\n".join(old) + "\n", encoding="utf-8")
        return path

    def config(self):
        modules = "".join(f"LoadModule {module}_module /usr/lib/apache2/modules/mod_{module}.so\n"
                          for module in APACHE_MODULES)
        return f"""{modules}
ServerRoot "{self.work}"
ServerName 127.0.0.1
Listen 127.0.0.1:{self.port}
PidFile "{self.work}/apache.pid"
DefaultRuntimeDir "{self.work}"
ErrorLog "{self.work}/error.log"
LogLevel warn
User www-data
Group www-data
DocumentRoot "{self.root}"
# As Debian's Apache comes (.br is Breton there, .gz an archive), with a type list as old
# as many hosts' and its compression of texts on the fly.
Include /etc/apache2/mods-available/mime.conf
TypesConfig "{self.old_types()}"
Include /etc/apache2/mods-available/deflate.conf
# A host's own expiry times, which the page's rules must not meet.
ExpiresActive On
ExpiresDefault "access plus 1 week"
<Directory />
    AllowOverride None
    Require all denied
</Directory>
<Directory "{self.root}">
    Options Indexes FollowSymLinks
    AllowOverride FileInfo Indexes
    Require all granted
</Directory>
"""


class Nginx(Host):
    name = "nginx"

    def command(self):
        return ["/usr/sbin/nginx", "-p", str(self.work), "-c", str(self.work / "server.conf"),
                "-g", "daemon off;"]

    def config(self):
        return f"""load_module /usr/lib/nginx/modules/ngx_http_brotli_static_module.so;
user www-data;
worker_processes 2;
pid {self.work}/nginx.pid;
error_log {self.work}/error.log warn;
events {{
    worker_connections 256;
}}
http {{
    include /etc/nginx/mime.types;
    default_type application/octet-stream;
    access_log off;
    client_body_temp_path {self.work}/client-body;
    proxy_temp_path {self.work}/proxy;
    fastcgi_temp_path {self.work}/fastcgi;
    uwsgi_temp_path {self.work}/uwsgi;
    scgi_temp_path {self.work}/scgi;
    # As a site's server often is: texts compressed on the fly.
    gzip on;
    gzip_types text/plain text/css application/json application/javascript text/javascript
        application/wasm application/manifest+json image/svg+xml application/octet-stream;
    server {{
        listen 127.0.0.1:{self.port};
        server_name 127.0.0.1;
        root {self.root};
        include {SAMPLES / "dimerello.nginx.conf"};
    }}
}}
"""


SERVERS = {"apache": Apache, "nginx": Nginx}
