"""What the tokens of the library switch: the deadline of commands, the reuse of what uci has printed, the guard."""

from __future__ import annotations

import os
import signal
import time

import pytest

from testbed.device import Agent, Device, wait_until
from testbed.snmp import SnmpError

CHANNEL = "3.1.6.0"
BEACON_INTERVAL = "3.1.9.0"
SSID = "3.1.4.0"


def seconds_of(action) -> float:
    begin = time.monotonic()
    action()
    return time.monotonic() - begin


def uci_calls(device: Device) -> list[str]:
    return [line for line in device.command_lines() if line.startswith("uci ")]


def test_a_hung_command_is_waited_for_once(device: Device) -> None:
    agent = device.start_agent(conf="zolarcDeadline 2")
    device.override("uci", delay=600)
    assert 2 <= seconds_of(lambda: agent.get(CHANNEL)) < 15
    # Neither the same object nor others on the same program cost another deadline.
    assert seconds_of(lambda: [agent.get(oid) for oid in (CHANNEL, BEACON_INTERVAL, SSID, "6.2.0", "10.1.0")]) < 9
    assert agent.get(CHANNEL).type == "noSuchInstance"
    assert agent.getnext("3.1.5.0").oid == "3.1.8.0", "those of uci are passed over"
    assert "not ready after" in (device.path / "snmpd.log").read_text()
    # What does not need uci answers as ever, and what does comes back by itself.
    assert agent.get("2.5.0").type == "OCTET STRING"
    device.override("uci")
    wait_until(lambda: agent.get(BEACON_INTERVAL).type == "INTEGER", "a try to succeed", 30)
    wait_until(lambda: agent.get(CHANNEL).type == "INTEGER", "the late text to be asked again", 30)


def test_signals_are_obeyed_while_a_command_hangs(device: Device) -> None:
    agent = device.start_agent(conf="zolarcDeadline 0")
    device.override("uci show wireless.wifi0.channel", delay=600)
    pid = os.fork()
    if pid == 0:
        try:
            agent.get(CHANNEL)
        finally:
            os._exit(0)
    wait_until(lambda: "uci show wireless.wifi0.channel" in device.command_lines(), "the command to hang")
    os.kill(agent.pid, signal.SIGTERM)
    assert seconds_of(agent.wait) < 20
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)


def rest(device: Device) -> None:
    """Lets the configuration files look as if nobody had touched them for a while."""
    newest = max(file.stat().st_ctime for file in (device.root / "etc/config").iterdir())
    wait_until(lambda: time.time() > newest + 3, "the files to be at rest")


def test_a_second_walk_starts_no_uci(device: Device) -> None:
    agent = device.start_agent(conf="zolarcReuse yes\nzolarcExtensions no")
    rest(device)
    agent.walk()
    first = agent.walk("3")
    device.clear_journal()
    assert agent.walk("3") == first
    agent.walk()
    assert [line for line in uci_calls(device) if "show" in line or "get" in line] == []

    # An answer is never older than the configuration, whoever has changed it and however.
    device.run("uci set wireless.wifi0.channel=44; uci commit wireless")
    assert agent.get(CHANNEL).value == 44
    device.run("uci set wireless.wifi0.channel=48")
    assert agent.get(CHANNEL).value == 48, "only staged"
    device.run("uci revert wireless")
    assert agent.get(CHANNEL).value == 44
    agent.set(CHANNEL, "i", 36)
    assert agent.get(CHANNEL).value == 36


@pytest.fixture
def guarded(device: Device) -> Agent:
    return device.start_agent(conf="zolarcGuard yes")


# In every kind of quoting that a text is put into, with what a shell would make of it.
GUARDED = [
    ("2.1.0", "system.@system[0].hostname"),
    ("3.1.4.0", "wireless.@wifi-iface[0].ssid"),
    ("6.9.0", "wireless.@wifi-iface[0].key"),
    ("17.2.0", "snmpd.main.v2read"),
    ("21.6.0", "apc.setting.apcSrvUserName"),
]
PAYLOADS = ["p$ss \"w'rd", "`touch /tmp/x`", "$(touch /tmp/x)", "a;touch /tmp/x", "a' ;touch /tmp/x;'", "\"|touch /tmp/x",
            "-q *?~ \\ & > /tmp/x", "\xfcml\xe4ut"]


def test_a_guarded_text_arrives_as_it_was_sent(device: Device, guarded: Agent) -> None:
    for oid, option in GUARDED:
        for payload in PAYLOADS:
            try:
                guarded.set(oid, "s", payload)
            except SnmpError as refusal:
                raise AssertionError(f"{oid} refuses {payload!r}") from refusal
            assert device.run(f"uci get {option}").stdout == payload + "\n", oid
    assert not device.host_path("/tmp/x").exists()


def test_a_guarded_text_that_is_staged_arrives_as_it_was_sent(device: Device, guarded: Agent) -> None:
    guarded.set("22.2.1.0", "i", 99)
    guarded.set("22.3.1.0", "i", 99)
    flags = "`;$;';\";*;|;&;>;<;(;);~;#;\\;!;{;};[;?; "
    guarded.set("22.2.7.0", "s", flags)
    guarded.set("22.3.3.0", "s", flags)
    for payload in PAYLOADS:
        guarded.set("22.2.9.0", "s", payload)
        device.clear_journal()
        guarded.set("22.4.0", "i", 1)
        assert device.run("uci get vlan.@vlan[-1].desc").stdout == payload + "\n"
        added = [call[2].partition("=")[2] for call in device.calls("uci") if call[1] == "add_list"]
        assert added == 2 * [*flags[::2], *"0" * (32 - len(flags[::2]))]
    assert not device.host_path("/tmp/x").exists()


@pytest.mark.parametrize(("oid", "text"), [
    ("2.1.0", "two\nlines"), ("3.1.4.0", "\x7f"), ("20.14.0", "a $(touch /tmp/x)"), ("20.14.0", "a b;c"),
    ("18.2.0", "--by-time=9$:$0"), ("18.2.0", "--by-time=24:00"), ("2.7.0", "a\tb"),
])
def test_what_cannot_be_quoted_is_refused(device: Device, guarded: Agent, oid: str, text: str) -> None:
    device.clear_journal()
    with pytest.raises(SnmpError) as refusal:
        guarded.set_many([(CHANNEL, "i", 40), (oid, "s", text)])
    assert refusal.value.name == "wrongValue"
    assert [line for line in device.command_lines() if " set " in line or "passwd" in line] == []
    log = (device.path / "snmpd.log").read_text()
    assert "the guard has refused a text" in log and text not in log


def test_a_guarded_password_reaches_passwd(device: Device, guarded: Agent) -> None:
    guarded.set("2.7.0", "s", r"a\tb'\\c")
    assert (device.state / "passwords/admin").read_text().rstrip("\n") == r"a\tb'\\c"


def test_a_guarded_download_names_what_it_fetches_in_percent(device: Device, guarded: Agent) -> None:
    guarded.set_many([("21.1.0", "i", 1), ("21.3.0", "i", 1), ("21.4.0", "a", "127.0.0.1"), ("21.5.0", "i", 1),
                      ("21.2.0", "s", "a b/\xfc'$(x)%2.img"), ("21.6.0", "s", "u:@"), ("21.7.0", "s", "p/'`")])  # fmt: skip
    guarded.set("21.12.0", "i", 1)
    url = "ftp://u%3A%40:p%2F%27%60@127.0.0.1:1/a%20b/%C3%BC%27%24%28x%29%252.img"
    assert [call[1] for call in device.calls("wget")] == [url]
    assert f"Download from [{url}]. File was not found..." in device.read("/etc/log_pnar.txt")
