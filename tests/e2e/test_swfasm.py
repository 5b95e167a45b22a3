"""Checks the test-side SWF assembler against bytes worked out by hand from the file format."""

import struct
import zlib

import pytest

from swfasm import (UNDEFINED, Actions, Constant, Double, Float, Int, Movie, Register,
                    decompress, encode_push_value, encode_rect, frame_size_twips, tag)


def test_rect_of_686_by_347_pixels():
    movie = Movie(width=686, height=347)
    assert movie.rect == (0, 13720, 0, 6940)
    # 15-bit fields: 01111 | 0 x15 | 13720 | 0 x15 | 6940, padded to 8 bytes.
    assert encode_rect(*movie.rect) == bytes.fromhex("780006b300000d8e00")
    assert frame_size_twips(movie.to_bytes()) == (0, 13720, 0, 6940)


@pytest.mark.parametrize("rect,expected", [
    ((0, 0, 0, 0), bytes.fromhex("0800")),                  # 1-bit fields
    ((0, 11000, 0, 8000), bytes.fromhex("7800055f00000fa000")),  # 550x400 pixels, 15 bits
    ((-20, 20, -20, 20), bytes.fromhex("358a58a0")),            # negative values, 6 bits
])
def test_rect_encoding(rect, expected):
    assert encode_rect(*rect) == expected
    movie = Movie(twips=True)
    movie.rect = rect
    assert frame_size_twips(movie.to_bytes()) == rect


def test_frame_size_in_twips():
    assert Movie(width=100, height=50, twips=True).rect == (0, 100, 0, 50)


def test_header_fields():
    data = Movie(width=10, height=10, frame_rate=12, version=6).frame().frame().to_bytes()
    assert data[:4] == b"FWS\x06"
    assert struct.unpack("<I", data[4:8])[0] == len(data)
    rect_len = len(encode_rect(0, 200, 0, 200))
    rate, count = struct.unpack("<HH", data[8 + rect_len: 12 + rect_len])
    assert (rate, count) == (12 * 256, 2)
    # Two ShowFrame tags, then End; no FileAttributes before SWF 8.
    assert data[12 + rect_len:] == b"\x40\x00\x40\x00\x00\x00"


def test_fractional_frame_rate():
    data = Movie(width=1, height=1, frame_rate=29.97).to_bytes()
    rect_len = len(encode_rect(0, 20, 0, 20))
    assert data[8 + rect_len: 10 + rect_len] == bytes([0xF8, 0x1D])  # 29.97 * 256 = 0x1DF8


def test_cws_round_trip():
    movie = Movie(width=686, height=347, background=0x112233)
    movie.frame(Actions().trace_text("hello"), label="a")
    plain = movie.to_bytes()
    packed = movie.to_bytes(compress=True)
    assert packed[:3] == b"CWS" and packed[3:8] == plain[3:8]
    assert zlib.decompress(packed[8:]) == plain[8:]
    assert decompress(packed) == plain


def test_tags_of_a_labelled_frame():
    movie = Movie(width=1, height=1, version=8, background=0x336699)
    movie.frame(Actions().stop(), label="go")
    data = movie.to_bytes()
    tags = data[8 + len(encode_rect(0, 20, 0, 20)) + 4:]
    assert tags == (
        bytes.fromhex("4411 00000000")      # FileAttributes (69), no flags
        + bytes.fromhex("4302 336699")      # SetBackgroundColor (9)
        + bytes.fromhex("c30a") + b"go\0"  # FrameLabel (43)
        + bytes.fromhex("0203 0700")        # DoAction (12): Stop, End
        + bytes.fromhex("4000 0000"))       # ShowFrame, End


def test_long_tag_header():
    assert tag(12, b"x" * 63) == struct.pack("<HI", (12 << 6) | 0x3F, 63) + b"x" * 63
    assert tag(1, b"", long_form=True) == bytes.fromhex("7f00 00000000")


@pytest.mark.parametrize("value,expected", [
    ("ab", b"\x00ab\x00"),
    (Float(1.5), b"\x01" + struct.pack("<f", 1.5)),
    (None, b"\x02"),
    (UNDEFINED, b"\x03"),
    (Register(3), b"\x04\x03"),
    (True, b"\x05\x01"),
    (False, b"\x05\x00"),
    (1.0, bytes.fromhex("06 0000f03f 00000000")),
    (Double(0.1), bytes.fromhex("06 9999b93f 9a999999")),
    (-1, bytes.fromhex("07 ffffffff")),
    (Int(258), bytes.fromhex("07 02010000")),
    (Constant(5), b"\x08\x05"),
    (Constant(5, wide=True), b"\x09\x05\x00"),
    (Constant(300), b"\x09\x2c\x01"),
])
def test_push_value_types(value, expected):
    assert encode_push_value(value) == expected


def test_push_record():
    code = Actions().push("x", 1.5, True, None).to_bytes()
    assert code == (b"\x96" + struct.pack("<H", 15) + b"\x00x\x00"
                    + bytes.fromhex("06 0000f83f 00000000") + b"\x05\x01\x02")


def test_bad_push_values():
    with pytest.raises(TypeError):
        encode_push_value(object())
    with pytest.raises(ValueError):
        encode_push_value("a\0b")
    with pytest.raises(ValueError):
        Actions().push()


def test_simple_actions():
    a = Actions().add().subtract().multiply().divide().equals().less().string_add().trace()
    a.add2().less2().equals2().modulo().not_().and_().or_().stop().play()
    assert a.to_bytes() == bytes.fromhex("0a0b0c0d0e0f2126 4748493f 121011 0706")
    with pytest.raises(AttributeError):
        Actions().no_such_action()


def test_trace_var_and_set_var():
    assert Actions().trace_var("n").to_bytes() == bytes.fromhex("960300 006e00 1c 26")
    assert Actions().set_var("n", 2).to_bytes() == bytes.fromhex("960800 006e00 0702000000 1d")


def test_branches_resolve_forward_and_backward():
    a = Actions().label("top").push(True).if_("end").jump("top").label("end").stop()
    code = a.to_bytes()
    push = bytes.fromhex("960200 0501")
    # If at 5 ends at 10, end is at 15: +5. Jump at 10 ends at 15, top is 0: -15.
    assert code == push + bytes.fromhex("9d0200 0500") + bytes.fromhex("990200 f1ff") + b"\x07"


def test_branch_errors():
    with pytest.raises(ValueError):
        Actions().jump("nowhere").to_bytes()
    with pytest.raises(ValueError):
        Actions().label("a").label("a")


def test_timeline_actions():
    a = Actions().goto_frame(3).goto_label("x").goto_frame2(play=True).set_target("/m")
    assert a.to_bytes() == (bytes.fromhex("810200 0300") + b"\x8c\x02\x00x\x00"
                            + bytes.fromhex("9f0100 01") + b"\x8b\x03\x00/m\x00")
    assert Actions().goto_frame2(scene_bias=2).to_bytes() == bytes.fromhex("9f0300 02 0200")


def test_constant_pool_and_register():
    a = Actions().constant_pool(["a", "bc"]).push(Constant(1)).store_register(2)
    assert a.to_bytes() == bytes.fromhex("880700 0200 6100 626300 960200 0801 870100 02")


def test_fscommand_literal_is_get_url():
    code = Actions().fscommand("vantrel.exit", "").to_bytes()
    url = b"FSCommand:vantrel.exit\0"
    assert code == b"\x83" + struct.pack("<H", len(url) + 1) + url + b"\0"


def test_fscommand_with_variable_argument():
    code = Actions().fscommand_var("vantrel.msgbox", "text").to_bytes()
    pushed = b"\x00FSCommand:vantrel.msgbox\0" + b"\x00text\0"
    assert code == (b"\x96" + struct.pack("<H", len(pushed)) + pushed
                    + b"\x1c" + bytes.fromhex("9a0100 00"))


def test_get_url2_flags():
    assert Actions().get_url2(method=2, load_target=True).to_bytes() == bytes.fromhex("9a0100 42")
    assert Actions().get_url2(load_variables=True).to_bytes() == bytes.fromhex("9a0100 80")


def test_define_function_body_follows_record():
    body = Actions().push(Register(1)).return_()
    code = Actions().define_function("f", ["x"], body).to_bytes()
    assert code == bytes.fromhex("9b0800 6600 0100 7800 0600") + bytes.fromhex("960200 0401 3e")


def test_do_action_ends_with_action_end():
    movie = Movie(width=1, height=1, version=5).frame(Actions().play())
    assert bytes.fromhex("0203 0600") in movie.to_bytes()


def test_define_function2_record():
    body = Actions().push(Register(1)).return_()
    code = Actions().define_function2("g", [(1, "a"), (0, "b")], body, registers=3,
                                      flags=0x104).to_bytes()
    assert code == (bytes.fromhex("8e0f00 6700 0200 03 0401 01 6100 00 6200 0600")
                    + bytes.fromhex("960200 0401 3e"))


def test_with_body_follows_record():
    code = Actions().push("o").get_variable().with_(Actions().stop()).to_bytes()
    assert code == bytes.fromhex("960300 006f00 1c 940200 0100 07")
