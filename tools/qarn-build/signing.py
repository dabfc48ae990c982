"""Authenticode signing of a written installer with osslsigncode, and the signing certificate
as the one the installer embeds for "TrustedPublisher".

The password of a PKCS#12 file or an encrypted key never appears on a command line: osslsigncode
and openssl read it from a private temporary file that is removed right afterwards.
"""

import os
import shutil
import ssl
import subprocess
import tempfile

PASSWORD_VARIABLE = "QARN_SIGN_PASSWORD"


class SigningError(Exception):
    pass


class Signer:
    """What to sign with: PEM certificate and key, or a PKCS#12 file; the password text or None."""

    def __init__(self, cert=None, key=None, pkcs12=None, password=None, timestamp_url=None):
        self.cert = cert
        self.key = key
        self.pkcs12 = pkcs12
        self.password = password
        self.timestamp_url = timestamp_url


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
    if not (args.sign_cert or args.sign_key or args.sign_pkcs12):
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
    return Signer(args.sign_cert, args.sign_key, args.sign_pkcs12, read_password(args.sign_password_file, environ),
                  args.timestamp_url)


def find_tool(name):
    path = shutil.which(name)
    if not path:
        raise SigningError(f"{name} is needed for signing and was not found (tools/bootstrap.sh installs it)")
    return path


class PasswordFile:
    """The password in a file only this user can read, for the length of a `with` block."""

    def __init__(self, password):
        self.password = password
        self.path = None

    def __enter__(self):
        if self.password is None:
            return None
        fd, self.path = tempfile.mkstemp(prefix="qarn-sign-", suffix=".pass")
        with os.fdopen(fd, "wb") as f:
            f.write(self.password.encode("utf-8"))
        return self.path

    def __exit__(self, *exc):
        if self.path:
            os.remove(self.path)


def run_tool(cmd, what):
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        raise SigningError(f"{what} failed:\n{done.stdout}")
    return done.stdout


def first_certificate_der(pem_text, source):
    begin = pem_text.find("-----BEGIN CERTIFICATE-----")
    end = pem_text.find("-----END CERTIFICATE-----", begin)
    if begin < 0 or end < 0:
        raise SigningError(f"no PEM certificate in {source}")
    return ssl.PEM_cert_to_DER_cert(pem_text[begin:end + len("-----END CERTIFICATE-----")])


def signing_certificate_der(signer):
    """The certificate that signs, DER-encoded: the first one of the PEM file, or the one that
    belongs to the key of the PKCS#12 file."""
    if signer.cert:
        with open(signer.cert, encoding="ascii", errors="replace") as f:
            return first_certificate_der(f.read(), signer.cert)
    openssl = find_tool("openssl")
    with PasswordFile(signer.password or "") as password_file:
        pem = run_tool([openssl, "pkcs12", "-in", signer.pkcs12, "-nokeys", "-clcerts",
                        "-passin", f"file:{password_file}"], f"reading the certificate of {signer.pkcs12}")
    return first_certificate_der(pem, signer.pkcs12)


def sign(signer, unsigned, signed, description):
    """Writes SIGNED: UNSIGNED with an Authenticode signature (SHA-256), timestamped when a URL
    is given."""
    cmd = [find_tool("osslsigncode"), "sign"]
    if signer.pkcs12:
        cmd += ["-pkcs12", signer.pkcs12]
    else:
        cmd += ["-certs", signer.cert, "-key", signer.key]
    cmd += ["-h", "sha256", "-n", description]
    if signer.timestamp_url:
        cmd += ["-ts", signer.timestamp_url]
    with PasswordFile(signer.password) as password_file:
        if password_file:
            cmd += ["-readpass", password_file]
        run_tool(cmd + ["-in", unsigned, "-out", signed], "signing with osslsigncode")
