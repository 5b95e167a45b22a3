"""An independent Blowfish for checking the projector's cipher commands: the P-array and S-boxes
are the hexadecimal digits of pi, computed here with Machin's formula; the key is the SHA-1
digest of the passphrase (hashlib), the mode CFB with 8-bit feedback and the encryption of eight
zero bytes as the initial vector, the text Base64 (the base64 module)."""

import base64
import functools
import hashlib
import struct


def _arctan_inverse(x: int, one: int) -> int:
    total = term = one // x
    n, sign = 1, -1
    while term:
        term //= x * x
        n += 2
        total += sign * (term // n)
        sign = -sign
    return total


@functools.cache
def pi_words(count: int = 18 + 4 * 256) -> tuple[int, ...]:
    guard = 64
    one = 1 << (32 * count + guard)
    fraction = (16 * _arctan_inverse(5, one) - 4 * _arctan_inverse(239, one) - 3 * one) >> guard
    return tuple((fraction >> (32 * (count - 1 - i))) & 0xFFFFFFFF for i in range(count))


class Blowfish:
    def __init__(self, key: bytes) -> None:
        words = pi_words()
        self.p = list(words[:18])
        self.s = [list(words[18 + 256 * i:18 + 256 * (i + 1)]) for i in range(4)]
        cycled = (key * (72 // len(key) + 1))[:72]
        for i in range(18):
            self.p[i] ^= struct.unpack(">I", cycled[4 * i:4 * i + 4])[0]
        left = right = 0
        for i in range(0, 18, 2):
            left, right = self.encrypt_halves(left, right)
            self.p[i], self.p[i + 1] = left, right
        for box in self.s:
            for i in range(0, 256, 2):
                left, right = self.encrypt_halves(left, right)
                box[i], box[i + 1] = left, right

    def _f(self, x: int) -> int:
        s = self.s
        return ((((s[0][x >> 24] + s[1][(x >> 16) & 255]) & 0xFFFFFFFF) ^ s[2][(x >> 8) & 255])
                + s[3][x & 255]) & 0xFFFFFFFF

    def encrypt_halves(self, left: int, right: int) -> tuple[int, int]:
        for i in range(16):
            left ^= self.p[i]
            right ^= self._f(left)
            left, right = right, left
        left, right = right, left
        return left ^ self.p[17], right ^ self.p[16]

    def encrypt_block(self, block: bytes) -> bytes:
        return struct.pack(">II", *self.encrypt_halves(*struct.unpack(">II", block)))


def _cfb8(passphrase: bytes, data: bytes, decrypt: bool) -> bytes:
    cipher = Blowfish(hashlib.sha1(passphrase).digest())
    register = cipher.encrypt_block(bytes(8))
    out = bytearray()
    for byte in data:
        result = byte ^ cipher.encrypt_block(register)[0]
        out.append(result)
        register = register[1:] + bytes([byte if decrypt else result])
    return bytes(out)


def encrypt(passphrase: bytes, plain: bytes) -> str:
    return base64.b64encode(_cfb8(passphrase, plain, decrypt=False)).decode("ascii")


def decrypt(passphrase: bytes, text: str) -> bytes:
    return _cfb8(passphrase, base64.b64decode(text, validate=True), decrypt=True)


def test_reference_matches_published_vectors():
    assert Blowfish(bytes(8)).encrypt_block(bytes(8)).hex() == "4ef997456198dd78"
    key = bytes.fromhex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677")
    assert Blowfish(key).encrypt_block(bytes.fromhex("FEDCBA9876543210")).hex() == \
        "05044b62fa52d080"
