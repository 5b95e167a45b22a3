"""A small SWF assembler for the end-to-end tests and the demo movie.

Written from the published file format, independently of the product's own SWF code, so that a
fault in one is not hidden by the same fault in the other. Standard library only.

    from swfasm import Movie, Actions

    movie = Movie(width=640, height=480, frame_rate=12, background=0x336699)
    a = Actions()
    a.trace_var("vtp_appdir")
    a.push("x", 1.5).set_variable()
    a.fscommand("vantrel.exit", "")
    movie.frame(a, label="start")
    data = movie.to_bytes()          # or movie.to_bytes(compress=True) for CWS
"""

from __future__ import annotations

import struct
import zlib
from dataclasses import dataclass


# --- typed push values -------------------------------------------------------------------------
# Plain Python values choose their type: str -> string, bool -> boolean, int -> int32,
# float -> double, None -> null. The wrappers below pick any other type explicitly.


@dataclass(frozen=True)
class Float:
    """32-bit float push value (type 1, the only number type of SWF 4)."""

    value: float


@dataclass(frozen=True)
class Double:
    value: float


@dataclass(frozen=True)
class Int:
    value: int


@dataclass(frozen=True)
class Register:
    number: int


@dataclass(frozen=True)
class Constant:
    """Index into the constant pool; 8-bit form below 256 unless wide is set."""

    index: int
    wide: bool = False


class _Undefined:
    def __repr__(self) -> str:
        return "UNDEFINED"


UNDEFINED = _Undefined()


def _string(text: str | bytes) -> bytes:
    # Movies of version 6 and later hold their strings as UTF-8; older ones take bytes.
    data = text if isinstance(text, bytes) else text.encode("utf-8")
    if b"\0" in data:
        raise ValueError("SWF strings cannot hold a NUL byte")
    return data + b"\0"


def encode_push_value(value) -> bytes:
    """One value of an ActionPush record: type byte and data."""
    if isinstance(value, bool):
        return bytes([5, 1 if value else 0])
    if value is None:
        return b"\x02"
    if value is UNDEFINED:
        return b"\x03"
    if isinstance(value, (str, bytes)):
        return b"\x00" + _string(value)
    if isinstance(value, Float):
        return b"\x01" + struct.pack("<f", value.value)
    if isinstance(value, (float, Double)):
        raw = struct.pack("<d", float(getattr(value, "value", value)))
        # SWF stores a double as its high 32-bit word first, each word little-endian.
        return b"\x06" + raw[4:] + raw[:4]
    if isinstance(value, (int, Int)):
        number = int(getattr(value, "value", value))
        if not -(2**31) <= number < 2**32:
            raise ValueError(f"integer {number} does not fit 32 bits")
        return b"\x07" + struct.pack("<I", number & 0xFFFFFFFF)
    if isinstance(value, Register):
        return bytes([4, value.number])
    if isinstance(value, Constant):
        if value.wide or value.index > 0xFF:
            return b"\x09" + struct.pack("<H", value.index)
        return bytes([8, value.index])
    raise TypeError(f"cannot push {value!r}")


# --- action bytecode ---------------------------------------------------------------------------

# Actions without data: name -> code. Each becomes a method of Actions (a.add(), a.trace(), ...).
SIMPLE_ACTIONS = {
    "next_frame": 0x04, "previous_frame": 0x05, "play": 0x06, "stop": 0x07,
    "toggle_quality": 0x08, "stop_sounds": 0x09,
    "add": 0x0A, "subtract": 0x0B, "multiply": 0x0C, "divide": 0x0D, "equals": 0x0E,
    "less": 0x0F, "and_": 0x10, "or_": 0x11, "not_": 0x12, "string_equals": 0x13,
    "string_length": 0x14, "string_extract": 0x15, "pop": 0x17, "to_integer": 0x18,
    "get_variable": 0x1C, "set_variable": 0x1D, "set_target2": 0x20, "string_add": 0x21,
    "get_property": 0x22, "set_property": 0x23, "clone_sprite": 0x24, "remove_sprite": 0x25,
    "trace": 0x26, "start_drag": 0x27, "end_drag": 0x28, "string_less": 0x29, "throw": 0x2A,
    "cast_op": 0x2B, "implements_op": 0x2C, "random_number": 0x30, "mb_string_length": 0x31,
    "char_to_ascii": 0x32, "ascii_to_char": 0x33, "get_time": 0x34, "mb_string_extract": 0x35,
    "mb_char_to_ascii": 0x36, "mb_ascii_to_char": 0x37,
    "delete": 0x3A, "delete2": 0x3B, "define_local": 0x3C, "call_function": 0x3D,
    "return_": 0x3E, "modulo": 0x3F, "new_object": 0x40, "define_local2": 0x41,
    "init_array": 0x42, "init_object": 0x43, "type_of": 0x44, "target_path": 0x45,
    "enumerate": 0x46, "add2": 0x47, "less2": 0x48, "equals2": 0x49, "to_number": 0x4A,
    "to_string": 0x4B, "push_duplicate": 0x4C, "stack_swap": 0x4D, "get_member": 0x4E,
    "set_member": 0x4F, "increment": 0x50, "decrement": 0x51, "call_method": 0x52,
    "new_method": 0x53, "instance_of": 0x54, "enumerate2": 0x55,
    "bit_and": 0x60, "bit_or": 0x61, "bit_xor": 0x62, "bit_lshift": 0x63, "bit_rshift": 0x64,
    "bit_urshift": 0x65, "strict_equals": 0x66, "greater": 0x67, "string_greater": 0x68,
    "extends": 0x69,
}


def action_record(code: int, payload: bytes = b"") -> bytes:
    """One ACTIONRECORD: codes from 0x80 carry a 16-bit length and data."""
    if code < 0x80:
        if payload:
            raise ValueError(f"action 0x{code:02X} takes no data")
        return bytes([code])
    if len(payload) > 0xFFFF:
        raise ValueError("action data longer than 65535 bytes")
    return bytes([code]) + struct.pack("<H", len(payload)) + payload


@dataclass
class _Branch:
    code: int
    label: str

    size = 5  # code, length 2, offset 2


class Actions:
    """Builds one action list. Methods return self, so calls chain: a.push("x").trace()."""

    def __init__(self) -> None:
        self._items: list[bytes | _Branch | str] = []  # str items are label definitions

    def __getattr__(self, name: str):
        code = SIMPLE_ACTIONS.get(name)
        if code is None:
            raise AttributeError(name)
        return lambda: self.op(code)

    # -- raw building blocks
    def op(self, code: int, payload: bytes = b"") -> "Actions":
        self._items.append(action_record(code, payload))
        return self

    def raw(self, data: bytes) -> "Actions":
        """Bytes taken as they are (for malformed-input tests)."""
        self._items.append(bytes(data))
        return self

    def label(self, name: str) -> "Actions":
        if name in self._items:
            raise ValueError(f"label {name!r} defined twice")
        self._items.append(name)
        return self

    # -- stack and variables
    def push(self, *values) -> "Actions":
        if not values:
            raise ValueError("push needs at least one value")
        return self.op(0x96, b"".join(encode_push_value(v) for v in values))

    def constant_pool(self, strings) -> "Actions":
        payload = struct.pack("<H", len(strings)) + b"".join(_string(s) for s in strings)
        return self.op(0x88, payload)

    def store_register(self, number: int) -> "Actions":
        return self.op(0x87, bytes([number]))

    def trace_var(self, name: str) -> "Actions":
        """trace(name): pushes the variable's value and traces it."""
        return self.push(name).get_variable().trace()

    def trace_text(self, text: str) -> "Actions":
        return self.push(text).trace()

    def set_var(self, name: str, value) -> "Actions":
        return self.push(name, value).set_variable()

    # -- branches
    def jump(self, label: str) -> "Actions":
        self._items.append(_Branch(0x99, label))
        return self

    def if_(self, label: str) -> "Actions":
        """Pops a value; branches to label when it is true."""
        self._items.append(_Branch(0x9D, label))
        return self

    # -- timeline
    def goto_frame(self, frame: int) -> "Actions":
        """Frame counted from 0, as ActionGotoFrame stores it."""
        return self.op(0x81, struct.pack("<H", frame))

    def goto_label(self, label: str) -> "Actions":
        return self.op(0x8C, _string(label))

    def goto_frame2(self, play: bool = False, scene_bias: int | None = None) -> "Actions":
        """Pops a frame number or label; play starts playback there."""
        flags = (1 if play else 0) | (2 if scene_bias is not None else 0)
        payload = bytes([flags])
        if scene_bias is not None:
            payload += struct.pack("<H", scene_bias)
        return self.op(0x9F, payload)

    def set_target(self, target: str) -> "Actions":
        return self.op(0x8B, _string(target))

    def wait_for_frame(self, frame: int, skip: int) -> "Actions":
        return self.op(0x8A, struct.pack("<HB", frame, skip))

    # -- URLs and host commands
    def get_url(self, url: str, target: str = "") -> "Actions":
        return self.op(0x83, _string(url) + _string(target))

    def get_url2(self, method: int = 0, load_target: bool = False,
                 load_variables: bool = False) -> "Actions":
        """Pops target, then URL. method: 0 none, 1 GET, 2 POST."""
        flags = (method & 3) | (0x40 if load_target else 0) | (0x80 if load_variables else 0)
        return self.op(0x9A, bytes([flags]))

    def fscommand(self, command: str, args: str = "") -> "Actions":
        """fscommand(command, "args") with a literal argument: one GetURL action."""
        return self.get_url("FSCommand:" + command, args)

    def fscommand_var(self, command: str, variable: str) -> "Actions":
        """fscommand(command, variable): the argument is the variable's value at run time."""
        return self.push("FSCommand:" + command, variable).get_variable().get_url2()

    # -- functions
    def define_function(self, name: str, params, body: "Actions") -> "Actions":
        code = body.to_bytes()
        payload = _string(name) + struct.pack("<H", len(params))
        payload += b"".join(_string(p) for p in params) + struct.pack("<H", len(code))
        self.op(0x9B, payload)
        self._items.append(code)
        return self

    def define_function2(self, name: str, params, body: "Actions", registers: int = 0,
                         flags: int = 0) -> "Actions":
        """params: (register, name) pairs, register 0 for none. flags: the 16-bit preload and
        suppress bits (1 preload this, 2 suppress this, 4 preload arguments, 8 suppress
        arguments, 0x10 preload super, 0x20 suppress super, 0x40 preload _root,
        0x80 preload _parent, 0x100 preload _global)."""
        code = body.to_bytes()
        payload = _string(name) + struct.pack("<HBH", len(params), registers, flags)
        payload += b"".join(bytes([reg]) + _string(p) for reg, p in params)
        self.op(0x8E, payload + struct.pack("<H", len(code)))
        self._items.append(code)
        return self

    def with_(self, body: "Actions") -> "Actions":
        """Pops an object; runs body with it as the scope."""
        code = body.to_bytes()
        self.op(0x94, struct.pack("<H", len(code)))
        self._items.append(code)
        return self

    # -- assembly
    def to_bytes(self) -> bytes:
        """The action records without the closing ActionEnd."""
        positions: dict[str, int] = {}
        offset = 0
        for item in self._items:
            if isinstance(item, str):
                positions[item] = offset
            else:
                offset += item.size if isinstance(item, _Branch) else len(item)
        out = bytearray()
        for item in self._items:
            if isinstance(item, str):
                continue
            if isinstance(item, _Branch):
                if item.label not in positions:
                    raise ValueError(f"undefined label {item.label!r}")
                delta = positions[item.label] - (len(out) + item.size)
                if not -0x8000 <= delta <= 0x7FFF:
                    raise ValueError(f"branch to {item.label!r} too far")
                out += action_record(item.code, struct.pack("<h", delta))
            else:
                out += item
        return bytes(out)


# --- tags and the movie ------------------------------------------------------------------------

END, SHOW_FRAME, SET_BACKGROUND_COLOR, DO_ACTION, FRAME_LABEL, FILE_ATTRIBUTES = 0, 1, 9, 12, 43, 69


def tag(code: int, payload: bytes = b"", long_form: bool = False) -> bytes:
    """One tag: the short header holds lengths below 63, the long one any length."""
    if len(payload) < 0x3F and not long_form:
        return struct.pack("<H", (code << 6) | len(payload)) + payload
    return struct.pack("<HI", (code << 6) | 0x3F, len(payload)) + payload


class Bits:
    """Bits most significant first, as SWF records pack them."""

    def __init__(self) -> None:
        self.text = ""

    def put(self, value: int, count: int) -> "Bits":
        self.text += format(value & ((1 << count) - 1), f"0{count}b")
        return self

    def to_bytes(self) -> bytes:
        text = self.text + "0" * (-len(self.text) % 8)
        return int(text, 2).to_bytes(len(text) // 8, "big") if text else b""


def _signed_bits(value: int) -> int:
    return value.bit_length() + 1 if value >= 0 else (~value).bit_length() + 1


def encode_rect(xmin: int, xmax: int, ymin: int, ymax: int) -> bytes:
    """RECT in twips: 5-bit field size, then four signed fields, most significant bit first."""
    values = (xmin, xmax, ymin, ymax)
    nbits = max(1, *(_signed_bits(v) for v in values))
    if nbits > 31:
        raise ValueError("rectangle too large")
    bits = format(nbits, "05b") + "".join(format(v & ((1 << nbits) - 1), f"0{nbits}b") for v in values)
    bits += "0" * (-len(bits) % 8)
    return int(bits, 2).to_bytes(len(bits) // 8, "big")


class Movie:
    """An SWF movie. Sizes in pixels unless twips=True (20 twips per pixel)."""

    def __init__(self, width=550, height=400, frame_rate=12.0, version=8, *, twips=False,
                 background: int | None = None, file_attributes: bool | None = None) -> None:
        scale = 1 if twips else 20
        self.rect = (0, int(round(width * scale)), 0, int(round(height * scale)))
        self.frame_rate = frame_rate
        self.version = version
        self.background = background
        self.file_attributes = version >= 8 if file_attributes is None else file_attributes
        self.frames: list[list[bytes]] = []
        self.frame_count: int | None = None  # header value; the number of frames when None

    def frame(self, actions: Actions | None = None, label: str | None = None,
              extra_tags=()) -> "Movie":
        """Appends a frame: its label, its tags, its actions, then ShowFrame."""
        tags = []
        if label is not None:
            tags.append(tag(FRAME_LABEL, _string(label)))
        tags.extend(extra_tags)
        if actions is not None:
            tags.append(do_action(actions))
        self.frames.append(tags)
        return self

    def header_body(self) -> bytes:
        count = len(self.frames) if self.frame_count is None else self.frame_count
        rate = int(round(self.frame_rate * 256))
        return encode_rect(*self.rect) + struct.pack("<HH", rate, count)

    def tags(self) -> bytes:
        out = bytearray()
        if self.file_attributes:
            out += tag(FILE_ATTRIBUTES, struct.pack("<I", 0))
        if self.background is not None:
            out += tag(SET_BACKGROUND_COLOR, self.background.to_bytes(3, "big"))
        for frame in self.frames:
            out += b"".join(frame) + tag(SHOW_FRAME)
        return bytes(out + tag(END))

    def to_bytes(self, compress: bool = False) -> bytes:
        body = self.header_body() + self.tags()
        length = 8 + len(body)
        if compress:
            return b"CWS" + bytes([self.version]) + struct.pack("<I", length) + zlib.compress(body)
        return b"FWS" + bytes([self.version]) + struct.pack("<I", length) + body


def do_action(actions: Actions | bytes) -> bytes:
    code = actions.to_bytes() if isinstance(actions, Actions) else actions
    return tag(DO_ACTION, code + b"\0")


def decompress(data: bytes) -> bytes:
    """A CWS movie as the same movie in FWS form (header length unchanged)."""
    if data[:3] == b"FWS":
        return data
    if data[:3] != b"CWS":
        raise ValueError("not an SWF movie")
    return b"FWS" + data[3:8] + zlib.decompress(data[8:])


def frame_size_twips(data: bytes) -> tuple[int, int, int, int]:
    """Reads the frame rectangle back (Xmin, Xmax, Ymin, Ymax) from a movie."""
    body = decompress(data)[8:]
    nbits = body[0] >> 3
    total = 5 + 4 * nbits
    bits = format(int.from_bytes(body[: (total + 7) // 8], "big"), f"0{(total + 7) // 8 * 8}b")
    values = []
    for i in range(4):
        field = int(bits[5 + i * nbits: 5 + (i + 1) * nbits], 2)
        values.append(field - (1 << nbits) if field >> (nbits - 1) else field)
    return tuple(values)
