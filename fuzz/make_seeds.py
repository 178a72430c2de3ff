#!/usr/bin/env python3
"""Writes the seed inputs of fuzz/corpus/: cases of the unit and engine tests
and the inputs that showed faults. Run from anywhere; it rewrites the seeds
it names and leaves other corpus files (kept reproducers) alone."""

import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(here, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


# --- fuzz_udp_datagrams: sel, count-1, hi, lo, len, body
PORT_MODULE = 1
START, COLLECT_END, READ_NEXT = 1 << 1, 2 << 1, 3 << 1
RAW, ANNOUNCE, RECORD, MODULE = 0, 1 << 6, 2 << 6, 3 << 6


def peer(n):
    return n << 3


def dgram(sel, body=b'', count=1, derived=0):
    return bytes([sel, count - 1, derived >> 8, derived & 0xFF, len(body)]) + body


mac1 = bytes.fromhex('D8B04C000001')
mac2 = bytes.fromhex('D8B04C000002')
name_record = b'\0' * 40 + b'Pump house'  # name lies inside the first bytes of the record
put('fuzz_udp_datagrams', 'search_two_controllers',
    dgram(START | peer(0) | ANNOUNCE, mac1) + dgram(peer(1) | ANNOUNCE, mac2)
    + dgram(COLLECT_END | peer(0) | RECORD, name_record) + dgram(READ_NEXT | peer(1) | RECORD, name_record)
    + dgram(READ_NEXT | peer(0) | RAW, bytes.fromhex('ff01034b')))
put('fuzz_udp_datagrams', 'status_replies',
    dgram(peer(0) | RAW, bytes.fromhex('451f')) + dgram(peer(0) | RAW, bytes.fromhex('ff010545'))
    + dgram(peer(1) | RAW, bytes.fromhex('ff010350')) + dgram(peer(3) | RAW, bytes.fromhex('ff01034b'))
    + dgram(peer(2) | RAW, bytes.fromhex('ff010041')) + dgram(peer(4) | RAW, bytes.fromhex('ff0100')))
put('fuzz_udp_datagrams', 'password_after_announce',
    dgram(START | peer(0) | ANNOUNCE, mac1) + dgram(peer(0) | RAW, bytes.fromhex('ff010350'))
    + dgram(peer(0) | RECORD, name_record) + dgram(peer(0) | RAW, bytes.fromhex('ff010350')))
put('fuzz_udp_datagrams', 'module_replies',
    dgram(START | PORT_MODULE | peer(1) | MODULE, mac2 + b'HF-LPB100')
    + dgram(PORT_MODULE | peer(0) | RAW, b'10.66.0.50,ACCF23000001,HF-LPB100')
    + dgram(PORT_MODULE | peer(0) | RAW, b'10.66.0.50,ZZ,')
    + dgram(PORT_MODULE | peer(0) | RAW, b'10.66.0.50')
    + dgram(COLLECT_END | PORT_MODULE | peer(0) | RAW, b'1.2.3.4.5,a,b'))
# Floods: more than 1000 distinct peers, announcements and module replies.
put('fuzz_udp_datagrams', 'flood_records_1280_peers',
    b''.join(dgram(peer(5) | RECORD, name_record, 256, g << 8) for g in range(1, 6)))
put('fuzz_udp_datagrams', 'flood_announcements_1280',
    dgram(START | peer(0) | ANNOUNCE, mac1)
    + b''.join(dgram(peer(6) | ANNOUNCE, mac2, 256, g << 8) for g in range(1, 6))
    + dgram(COLLECT_END | peer(7) | RAW, bytes.fromhex('ff010350'), 256, 0x0100)
    + dgram(READ_NEXT | peer(7) | RECORD, name_record, 256, 0x0200))
put('fuzz_udp_datagrams', 'flood_module_replies_1280',
    dgram(START | PORT_MODULE | peer(0) | MODULE, mac1 + b'HF')
    + b''.join(dgram(PORT_MODULE | peer(5) | MODULE, mac2 + b'HF', 256, g << 8) for g in range(1, 6)))

# --- fuzz_io_replies: mode, then [len][bytes] reads or actions (top bit set)


def reads(*hexes):
    out = b''
    for h in hexes:
        b = bytes.fromhex(h)
        out += bytes([len(b)]) + b
    return out


put('fuzz_io_replies', 'counts_FE_FF_FF_FF', bytes([0]) + reads('feffffff'))
put('fuzz_io_replies', 'counts_over_limits', bytes([0]) + reads('fe001903', 'f2180102', 'fe0c0c03', 'fe0c0c02'))
put('fuzz_io_replies', 'read_sequence', bytes([0]) + reads('fe080402', '8a05', '9402', 'a4320064' '0a36b0' '050001'))
put('fuzz_io_replies', 'reply_table', bytes([2, 4, 4, 2]) + reads(
    '0000', '7f7f', '820301', '820901', '820001', '8501', '8400', '860f', 'a20232', 'a20332',
    'b20236b0', 'b30336b0', 'fa', 'f2040402', '99', 'f2080802fa', '8a', '94', 'a4', 'a432'))
put('fuzz_io_replies', 'assumed_then_actions', bytes([1, 8, 4, 2])
    + bytes([0x80, 4, 0x81, 0, 0x82, 3, 55, 0x83, 3, 0x10, 0x00, 0x84, 20, 4, 2, 0x84, 30, 4, 3, 0x85, 0x86, 24, 0, 2])
    + reads('820401', 'f2040402', '7f7f'))
put('fuzz_io_replies', 'empty_reads', bytes([0]) + bytes([0, 0, 1, 0xFE]))

# --- fuzz_settings_file
good_ini = (b'[System]\r\nLanguage=0\r\nWelcomScreen=1\r\nGPIOPort=8899\r\nDefaultUserName=admin\r\n'
            b'DefaultPassword=tesvo\r\n\r\n[DevList]\r\nCount=3\r\n'
            b'[0]\r\nIsRemote=0\r\nIP=192.168.1.20\r\nName=\xE8\xBD\xA6\xE9\x97\xB4 1\r\nMAC=AC CF 23 10 00 01 \r\n'
            b'[1]\r\nIsRemote=1\r\nIP=io.tarvex.example\r\nName=\r\nMAC=00 00 00 00 00 00 \r\n'
            b'[2]\r\nIsRemote=1\r\nIP=10.0.0.9\r\nName=Pump\r\nMAC=D8 B0 4C 01 02 0A \r\n')
put('fuzz_settings_file', 'program_ini', good_ini)
put('fuzz_settings_file', 'bad_mac_in_middle',
    b'[DevList]\r\nCount=3\r\n'
    b'[0]\r\nIsRemote=0\r\nIP=10.0.0.1\r\nName=first\r\nMAC=01 02 03 04 05 06 \r\n'
    b'[1]\r\nIsRemote=1\r\nIP=bad.example\r\nName=second\r\nMAC=AC ZZ 23 10 00 00 \r\n'
    b'[2]\r\nIsRemote=0\r\nIP=10.0.0.3\r\nName=third\r\nMAC=01 02 03 04 05 07 \r\n[Other]\r\nKey=kept\r\n')
put('fuzz_settings_file', 'count_99999999',
    b'[System]\r\nLanguage=1\r\n[DevList]\r\nCount=99999999\r\n[0]\r\nName=x\r\nIP=1.2.3.4\r\n[1]\r\nName=y\r\n')
put('fuzz_settings_file', 'latin1_name',
    b'; saved by hand\r\n[DevList]\r\nCount=1\r\n[0]\r\nIsRemote=0\r\nIP=10.0.0.5\r\n'
    + 'Name=Müller Straße'.encode('latin-1') + b'\r\nMAC=D8 B0 4C 00 00 05 \r\n[System]\r\nLanguage=0\r\n')
put('fuzz_settings_file', 'gb18030_name',
    '; 设备列表\r\n[0]\r\nName=车间\r\n[DevList]\r\nCount=1\r\n'.encode('gb18030'))
put('fuzz_settings_file', 'bom_lf_mixed',
    b'\xEF\xBB\xBF[System]\nLanguage=0\r[devlist]\ncount = 2\r\n[ 0 ]\nname = a \n[1]\r\n\r\nmac=01-02-03-04-05-06\n[0]\nName=second')
garbage = bytes((i * 197 + 11) % 256 for i in range(1500))
put('fuzz_settings_file', 'binary_garbage', garbage)
put('fuzz_settings_file', 'line_100k',
    b'[DevList]\r\nCount=1\r\n[0]\r\nName=' + b'A' * 100000 + b'\r\n[System]\r\nLanguage=0\r\n')
put('fuzz_settings_file', 'headers_in_values',
    b'[DevList]\r\nCount=2\r\n[0]\r\nName=[1]\r\nIP==x\r\n[System\r\nKey\r\n;Name=c\r\n[1]\r\n MAC = 0x01 \r\n')

# --- fuzz_lang_file
put('fuzz_lang_file', 'lang_txt',
    ';语言文件格式为: 名称|中文|英文，竖线分割，逗号与分号为注释，///为换行 空行自动忽略\r\n'
    'lang_Wel_Title|欢迎|Welcome\r\nlang_Menu_Start|开始|Start///now\r\n\r\nLANG_WEL_TITLE|二|second\r\n'.encode())
put('fuzz_lang_file', 'gb18030_lang', 'lang_Menu_Device|设备|Device\r\n'.encode('gb18030'))
put('fuzz_lang_file', 'no_bars', b'lang_Wel_Title\r\n|\r\n||\r\na|b|c|d\r\n;comment|x|y\r\n')
put('fuzz_lang_file', 'garbage', garbage)
put('fuzz_lang_file', 'long_lines', b'lang_Wel_Title|' + b'x' * 40000 + b'|' + b'///' * 10000 + b'\n' + b'y' * 30000)
put('fuzz_lang_file', 'empty', b'')

# --- fuzz_web_image: op (0 file, 1 folder, 2 up, 3 large), len-1, name, size...


def wfile(name, content):
    return bytes([0, len(name) - 1]) + name + bytes([len(content)]) + content


def wdir(name):
    return bytes([1, len(name) - 1]) + name


def wlarge(name, size):
    return bytes([3, len(name) - 1]) + name + struct.pack('>H', size)


UP = bytes([2])
put('fuzz_web_image', 'site',
    wfile(b'index.htm', b'<html><body>io</body></html>') + wdir(b'img') + wfile(b'logo.png', bytes(range(40)))
    + wdir(b'sub') + wfile(b'.hidden', b'x') + UP + UP + wfile(b'style.css', b'') + wfile(b'a b.js', b'1'))
put('fuzz_web_image', 'latin1_name_utf8', wfile('Müller.htm'.encode(), b'<p>ok</p>'))
put('fuzz_web_image', 'name_not_utf8_Muller', wfile(b'M\xfcller.htm', b'<p>lost</p>') + wfile(b'index.htm', b'i'))
put('fuzz_web_image', 'folder_not_utf8', wdir(b'd\xe9j\xe0') + wfile(b'a.htm', b'a') + UP + wfile(b'b.htm', b'b'))
put('fuzz_web_image', 'name_beyond_latin1', wfile('控制.htm'.encode(), b'c'))
put('fuzz_web_image', 'exact_fit', wlarge(b'a', 65535) + wlarge(b'b', 65535) + wlarge(b'c', 1985))
put('fuzz_web_image', 'one_block_over', wlarge(b'a', 65535) + wlarge(b'b', 65535) + wlarge(b'c', 1989))
put('fuzz_web_image', 'only_folders', wdir(b'a') + wdir(b'b') + UP + UP + wdir(b'c'))
