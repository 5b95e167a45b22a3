"""Cipher commands driven by movies, checked against an independent Blowfish written in Python
(reference_blowfish.py): texts through movie variables, files through the disk."""

import pytest

import reference_blowfish as reference
from reference_blowfish import test_reference_matches_published_vectors  # noqa: F401
from swfasm import Actions
from test_files import call, folder, run, trace_vars, traced, win  # noqa: F401

TEXTS = [
    ("empty text", "secret", ""),
    ("one byte", "secret", "a"),
    ("two groups", "pass phrase", "Hello, world"),
    ("empty passphrase", "", "plain"),
    ("long passphrase", "p" * 100, "quotes \" and commas , survive"),
]


@pytest.mark.parametrize("passphrase,plain", [t[1:] for t in TEXTS], ids=[t[0] for t in TEXTS])
def test_texts_encrypt_as_the_reference_does_and_decrypt_back(run_movie, passphrase, plain):
    expected = reference.encrypt(passphrase.encode(), plain.encode())
    a = Actions()
    call(a, "blowfishenc", "key,plain,encrypted", {"key": passphrase, "plain": plain})
    call(a, "blowfishdec", "key,encrypted,decrypted")
    call(a, "blowfishdec", "key,given,fromreference", {"given": expected})
    trace_vars(a, "encrypted", "decrypted", "fromreference")
    values = traced(run(run_movie, a))
    assert values["encrypted"] == expected
    assert len(expected) == 4 * -(-len(plain) // 3)
    assert values["decrypted"] == plain
    assert values["fromreference"] == plain


FILES = [
    ("every byte value", bytes(range(256)) * 3),
    ("empty file", b""),
    ("text with line breaks", b"line one\r\nline two\r\n"),
]


@pytest.mark.parametrize("content", [f[1] for f in FILES], ids=[f[0] for f in FILES])
def test_file_round_trip_writes_base64_text(run_movie, tmp_path, content):
    source, encrypted, restored = (tmp_path / n for n in ("plain.bin", "enc.txt", "back.bin"))
    source.write_bytes(content)
    a = Actions()
    call(a, "blowfishenc_file", "key,source,encrypted",
         {"key": "file key", "source": win(source), "encrypted": win(encrypted)})
    call(a, "blowfishdec_file", "key,encrypted,restored", {"restored": win(restored)})
    run(run_movie, a)
    assert encrypted.read_text("ascii") == reference.encrypt(b"file key", content)
    assert restored.read_bytes() == content


def test_wrong_passphrase_gives_other_bytes_not_an_error(run_movie, tmp_path):
    content = b"the quarterly figures"
    encrypted, restored = tmp_path / "enc.txt", tmp_path / "back.bin"
    encrypted.write_text(reference.encrypt(b"right", content), "ascii")
    a = Actions()
    call(a, "blowfishdec_file", "key,encrypted,restored",
         {"key": "wrong", "encrypted": win(encrypted), "restored": win(restored)})
    run(run_movie, a)
    assert restored.read_bytes() == reference.decrypt(b"wrong", encrypted.read_text("ascii"))
    assert restored.read_bytes() != content
    assert len(restored.read_bytes()) == len(content)


FAILURES = [
    ("not base64", "blowfishdec_file", b"this is not base64!"),
    ("short last group", "blowfishdec_file", b"QUJD QQ"),
    ("missing source", "blowfishenc_file", None),
]


@pytest.mark.parametrize("command,source_content", [f[1:] for f in FAILURES],
                         ids=[f[0] for f in FAILURES])
def test_failed_command_leaves_the_target_as_it_was(run_movie, folder, command, source_content):
    source, target = folder / "source.txt", folder / "target.txt"
    if source_content is not None:
        source.write_bytes(source_content)
    target.write_bytes(b"old content")
    a = Actions()
    call(a, "traperrors", "")
    call(a, command, "key,source,target",
         {"key": "k", "source": win(source), "target": win(target)})
    run(run_movie, a)
    assert target.read_bytes() == b"old content"
    assert sorted(p.name for p in folder.iterdir()) == sorted(
        ["target.txt"] + (["source.txt"] if source_content is not None else []))
