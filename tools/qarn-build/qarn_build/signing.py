"""Authenticode signing of a written installer: with osslsigncode (PEM certificate and key, or a
PKCS#12 file) and the time stamp of the first RFC 3161 service that answers, or with any
signer the caller names (--sign-command 'signtool sign ... {file}').

The password of a PKCS#12 file or an encrypted key never appears on a command line and never
rests in a file: openssl and osslsigncode read it from a pipe on their standard input. The key
and its password are checked before the installer is written, so that each failure has one
message of the builder's own."""

import os
import shlex
import shutil
import ssl
import stat
import subprocess

PASSWORD_VARIABLE = "QARN_SIGN_PASSWORD"
FILE_PLACEHOLDER = "{file}"


class SigningError(Exception):
    pass


class Signer:
    """What to sign with: PEM certificate and key, a PKCS#12 file, or a command; the password
    text or None; the time-stamp URLs in the order they are tried."""

    def __init__(self, cert=None, key=None, pkcs12=None, password=None, timestamp_urls=(), command=None):
        self.cert = cert
        self.key = key
        self.pkcs12 = pkcs12
        self.password = password
        self.timestamp_urls = list(timestamp_urls)
        self.command = command
        # PEM text that starts with the signing certificate, kept by check_key: the certificate
        # file, or what openssl gave of the PKCS#12 file.
        self.certificate_pem = None

    def can_name_certificate(self):
        """Does the builder know the signing certificate (to carry it for "TrustedPublisher")?"""
        return self.command is None


def add_arguments(parser):
    parser.add_argument("--sign-cert", metavar="FILE", help="signing certificate (chain), PEM, signer first")
    parser.add_argument("--sign-key", metavar="FILE", help="private key of the signing certificate, PEM")
    parser.add_argument("--sign-pkcs12", metavar="FILE", help="signing certificate and key, PKCS#12")
    parser.add_argument("--sign-password-file", metavar="FILE",
                        help=f"password of the key or PKCS#12 file (default: ${PASSWORD_VARIABLE})")
    parser.add_argument("--sign-command", metavar="'CMD ... {file}'",
                        help="sign with this command instead of osslsigncode; {file} is the installer "
                             "(split into words like a shell, but run without one)")
    parser.add_argument("--timestamp-url", metavar="URL", action="append", default=[],
                        help="RFC 3161 time-stamping service (repeatable: tried in order)")


def read_password(password_file, environ):
    """The password from FILE (its first line), else from the environment, else None."""
    if password_file:
        try:
            with open(password_file, "rb") as f:
                text = f.read()
        except OSError as e:
            raise SigningError(f"cannot read the password file {password_file}: {e.strerror}")
        try:
            return text.splitlines()[0].decode("utf-8") if text else ""
        except UnicodeDecodeError:
            raise SigningError(f"the password in {password_file} is not UTF-8 text")
    return environ.get(PASSWORD_VARIABLE)


def signer_from_options(args, environ):
    """A Signer from the builder's options, None when no signing is asked for."""
    files = args.sign_cert or args.sign_key or args.sign_pkcs12
    if args.sign_command is not None:
        if files or args.sign_password_file:
            raise SigningError("give either --sign-command or the signing files, not both")
        if FILE_PLACEHOLDER not in args.sign_command:
            raise SigningError(f"--sign-command must name the installer as {FILE_PLACEHOLDER}: '{args.sign_command}'")
        if args.timestamp_url:
            raise SigningError("--timestamp-url does not go with --sign-command: the command time-stamps itself")
        return Signer(command=args.sign_command)
    if not files:
        if args.sign_password_file or args.timestamp_url:
            raise SigningError("--sign-password-file and --timestamp-url need --sign-cert/--sign-key or --sign-pkcs12")
        return None
    if args.sign_pkcs12 and (args.sign_cert or args.sign_key):
        raise SigningError("give either --sign-pkcs12 or --sign-cert with --sign-key, not both")
    if not args.sign_pkcs12 and not (args.sign_cert and args.sign_key):
        raise SigningError("--sign-cert and --sign-key go together")
    for path in (args.sign_cert, args.sign_key, args.sign_pkcs12):
        if path and not os.path.isfile(path):
            raise SigningError(f"signing file not found: {path}")
    signer = Signer(args.sign_cert, args.sign_key, args.sign_pkcs12, read_password(args.sign_password_file, environ),
                    args.timestamp_url)
    check_key(signer)
    return signer


def find_tool(name):
    path = shutil.which(name)
    if not path:
        raise SigningError(f"{name} is needed for signing and was not found (tools/bootstrap.sh installs it)")
    return path


def run_tool(cmd, password=None):
    """(exit code, output) of CMD, the password (if any) on its standard input."""
    done = subprocess.run(cmd, input=(password or "").encode("utf-8"), stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT)
    return done.returncode, done.stdout.decode("utf-8", "replace")


def read_text(path, what):
    try:
        with open(path, "rb") as f:
            return f.read().decode("ascii", "replace")
    except OSError as e:
        raise SigningError(f"cannot read the {what} {path}: {e.strerror}")


def wrong_password(what, path, password):
    if password is None:
        return SigningError(f"the {what} {path} needs a password: give --sign-password-file or "
                            f"set {PASSWORD_VARIABLE}")
    return SigningError(f"wrong password for the {what} {path}")


def run_openssl(signer, args):
    """(exit code, output) of openssl ARGS, the signer's password on its standard input as the
    one line openssl reads."""
    return run_tool([find_tool("openssl")] + args + ["-passin", "stdin"], (signer.password or "") + "\n")


def check_key(signer):
    """Refuses, each with one message, a key or PKCS#12 file that cannot be read and a wrong
    password, before anything is written."""
    if signer.pkcs12:
        read_text(signer.pkcs12, "PKCS#12 file")
        # The certificate that belongs to the key. A file in the older encryption (RC2, as
        # Windows and older tools export) needs OpenSSL 3's legacy provider; osslsigncode
        # loads that itself.
        args = ["pkcs12", "-in", signer.pkcs12, "-nokeys", "-clcerts"]
        status, output = run_openssl(signer, args)
        if status != 0 and "unsupported" in output:
            status, output = run_openssl(signer, args + ["-legacy"])
        if status != 0:
            if "invalid password" in output.lower() or "mac verify" in output.lower():
                raise wrong_password("PKCS#12 file", signer.pkcs12, signer.password)
            raise SigningError(f"cannot read the PKCS#12 file {signer.pkcs12}: it is not a PKCS#12 file")
        signer.certificate_pem = output
        return
    signer.certificate_pem = read_text(signer.cert, "signing certificate")
    first_certificate_der(signer.certificate_pem, signer.cert)
    text = read_text(signer.key, "signing key")
    status, _ = run_openssl(signer, ["pkey", "-in", signer.key, "-noout"])
    if status != 0:
        if "ENCRYPTED" in text:
            raise wrong_password("signing key", signer.key, signer.password)
        raise SigningError(f"cannot read the signing key {signer.key}: it is not a PEM private key")


def first_certificate_der(pem_text, source):
    begin = pem_text.find("-----BEGIN CERTIFICATE-----")
    end = pem_text.find("-----END CERTIFICATE-----", begin)
    if begin < 0 or end < 0:
        raise SigningError(f"no PEM certificate in {source}")
    return ssl.PEM_cert_to_DER_cert(pem_text[begin:end + len("-----END CERTIFICATE-----")])


def signing_certificate_der(signer):
    """The certificate that signs, DER-encoded: the first one of the PEM file, or the one that
    belongs to the key of the PKCS#12 file (as check_key read them)."""
    return first_certificate_der(signer.certificate_pem, signer.cert or signer.pkcs12)


def keep_mode(mode, target):
    """TARGET gets the permissions of MODE, the unsigned installer's (the execute bit): a
    signer writes a new file."""
    os.chmod(target, stat.S_IMODE(mode))


def command_line(template, path):
    """The caller's signing command for PATH: split as a POSIX shell would (no shell runs it),
    {file} replaced in each word; on Windows one command line, as CreateProcess takes it."""
    if os.name == "nt":
        return template.replace(FILE_PLACEHOLDER, subprocess.list2cmdline([path]))
    try:
        words = shlex.split(template)
    except ValueError as e:
        raise SigningError(f"--sign-command cannot be split into words ({e}): {template}")
    return [word.replace(FILE_PLACEHOLDER, path) for word in words]


def run_command(signer, path):
    """The caller's signer on PATH, in place; its output goes to the caller's terminal. A
    signer that writes a new file over PATH gives it its own permissions: PATH's are restored."""
    cmd = command_line(signer.command, path)
    mode = os.stat(path).st_mode
    try:
        status = subprocess.run(cmd).returncode
    except OSError as e:
        raise SigningError(f"cannot run the signing command ({e.strerror}): {signer.command}")
    if status != 0:
        raise SigningError(f"the signing command failed with exit code {status}: {signer.command}")
    if not os.path.isfile(path):
        raise SigningError(f"the signing command left no installer at {path}: {signer.command}")
    keep_mode(mode, path)
    return path


def sign(signer, unsigned, partials, description, signing_time):
    """The path of the signed installer: UNSIGNED signed (SHA-256) and time-stamped by the
    first service that answers. SIGNING_TIME (seconds since 1970) or None for the clock."""
    if signer.command is not None:
        return run_command(signer, unsigned)
    osslsigncode = find_tool("osslsigncode")
    mode = os.stat(unsigned).st_mode
    signed = partials.name()
    cmd = [osslsigncode, "sign"]
    cmd += ["-pkcs12", signer.pkcs12] if signer.pkcs12 else ["-certs", signer.cert, "-key", signer.key]
    cmd += ["-h", "sha256", "-n", description]
    if signing_time is not None:
        cmd += ["-time", str(signing_time)]
    if signer.password is not None:
        cmd += ["-readpass", "-"]
    status, output = run_tool(cmd + ["-in", unsigned, "-out", signed], signer.password)
    if status != 0:
        last = [line for line in output.splitlines() if line.strip()][-1:] or ["no reason given"]
        raise SigningError(f"osslsigncode could not sign the installer: {last[0]}")
    keep_mode(mode, signed)
    if not signer.timestamp_urls:
        return signed
    for url in signer.timestamp_urls:
        stamped = partials.name()
        status, _ = run_tool([osslsigncode, "add", "-ts", url, "-h", "sha256", "-in", signed, "-out", stamped])
        if status == 0:
            keep_mode(mode, stamped)
            return stamped
        partials.remove(stamped)
    raise SigningError("no time-stamp service answered (tried %s); the installer was not written"
                       % ", ".join(signer.timestamp_urls))
