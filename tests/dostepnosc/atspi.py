"""What a screen reader sees of a window, read through the accessibility bus (AT-SPI) as a screen
reader reads it, for the window tests.

`Sesja` brings up everything a desktop session would give, each a child process of its own and nothing
shared with the machine's session: a virtual X server (Xvfb), a D-Bus session bus and the AT-SPI bus
launcher (which starts the accessibility bus and its registry). `Sesja.uruchom` starts a program on them
with Qt's bridge switched on and finds its application on the bus. Every wait has a deadline, and
`straznik` ends the whole script when it takes too long, so a test fails instead of hanging.

    with Sesja() as s:
        app = s.uruchom([program], {"LC_ALL": "pl_PL.UTF-8"})
        pole = czekaj(lambda: znajdz(app, rola="text", nazwa="Podaj liczbę oferentów"), "pole F")
        wpisz(pole, "3")

Needs Xvfb (xvfb), dbus-daemon (dbus-daemon), /usr/libexec/at-spi-bus-launcher (at-spi2-core) and
pyatspi (python3-pyatspi, gir1.2-atspi-2.0, python3-gi).
"""

import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Set by Sesja once the buses are up: pyatspi finds the accessibility bus through the session bus that
# is current when it is first imported.
pyatspi = None
GLib = None

KONIEC_CZASU = 10.0  # seconds any single wait takes at most


class BladDostepnosci(AssertionError):
    """A check of what the screen reader sees failed."""


def straznik(sekundy):
    """Ends the process with an error after `sekundy`, whatever it is waiting for (a D-Bus call that
    never returns included); the child processes go with it (Sesja's signal handler)."""

    def koniec(_numer, _ramka):
        raise TimeoutError(f"test dostępności przekroczył {sekundy} s")

    signal.signal(signal.SIGALRM, koniec)
    signal.alarm(sekundy)


def _szukaj_programu(nazwa, miejsca=()):
    for katalog in miejsca:
        sciezka = os.path.join(katalog, nazwa)
        if os.access(sciezka, os.X_OK):
            return sciezka
    sciezka = shutil.which(nazwa)
    if not sciezka:
        raise FileNotFoundError(f"brak programu {nazwa}")
    return sciezka


def _czytaj_wiersz(plik, sekundy, co):
    """One line from a child's pipe within `sekundy`."""
    koniec = time.monotonic() + sekundy
    dane = b""
    while not dane.endswith(b"\n"):
        zostalo = koniec - time.monotonic()
        if zostalo <= 0 or not select.select([plik], [], [], zostalo)[0]:
            raise TimeoutError(f"{co}: brak odpowiedzi w {sekundy} s")
        kawalek = os.read(plik.fileno(), 4096)
        if not kawalek:
            raise RuntimeError(f"{co}: zakończył się bez odpowiedzi")
        dane += kawalek
    return dane.decode().strip()


def czekaj(warunek, co, sekundy=KONIEC_CZASU):
    """Waits until `warunek()` gives something true and returns it; meanwhile takes the bus's events.
    BladDostepnosci naming `co` after `sekundy`."""
    koniec = time.monotonic() + sekundy
    ostatni = None
    while True:
        try:
            wynik = warunek()
        except Exception as blad:  # an object that went away meanwhile, a call refused
            wynik, ostatni = None, blad
        if wynik:
            return wynik
        if time.monotonic() >= koniec:
            raise BladDostepnosci(f"nie doczekano się: {co}" + (f" ({ostatni})" if ostatni else ""))
        zdarzenia()
        time.sleep(0.05)


def zdarzenia():
    """Dispatches the accessibility events that came (to the listeners of `Sluchacz`)."""
    kontekst = GLib.MainContext.default()
    while kontekst.pending():
        kontekst.iteration(False)


class Sesja:
    """A virtual X server, a D-Bus session bus and the AT-SPI bus of this test alone."""

    def __init__(self, ekran="1280x1024x24"):
        self.ekran = ekran
        self.procesy = []
        self.programy = []
        self.katalog = None

    def __enter__(self):
        global pyatspi, GLib
        # A signal that ends the test (the guard, ctest's timeout) still takes the children down.
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
        try:
            self._uruchom_serwery()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        import gi

        gi.require_version("Atspi", "2.0")
        from gi.repository import GLib as glib
        import pyatspi as atspi

        pyatspi, GLib = atspi, glib
        return self

    def _uruchom_serwery(self):
        self.katalog = tempfile.mkdtemp(prefix="zmowy-atspi-")
        # Nothing of the user's session may leak in: the buses, the settings, the runtime folder.
        for zmienna in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"):
            os.environ.pop(zmienna, None)
        os.environ["XDG_RUNTIME_DIR"] = self.katalog
        os.environ["HOME"] = self.katalog
        os.environ["XDG_CONFIG_HOME"] = os.path.join(self.katalog, "config")
        os.environ["NO_AT_BRIDGE"] = "0"
        os.environ["GSETTINGS_BACKEND"] = "memory"

        czytaj, pisz = os.pipe()
        x = subprocess.Popen(
            [_szukaj_programu("Xvfb"), "-displayfd", str(pisz), "-screen", "0", self.ekran, "-nolisten", "tcp"],
            pass_fds=(pisz,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(pisz)
        self.procesy.append(x)
        with os.fdopen(czytaj, "rb", buffering=0) as plik:
            os.environ["DISPLAY"] = ":" + _czytaj_wiersz(plik, KONIEC_CZASU, "Xvfb")

        bus = subprocess.Popen([_szukaj_programu("dbus-daemon"), "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.procesy.append(bus)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = _czytaj_wiersz(bus.stdout, KONIEC_CZASU, "dbus-daemon")

        launcher = _szukaj_programu("at-spi-bus-launcher", ("/usr/libexec", "/usr/lib/at-spi2-core",
                                                            "/usr/lib/at-spi2"))
        self.procesy.append(subprocess.Popen([launcher, "--launch-immediately", "--a11y=1"],
                                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        # The launcher owns org.a11y.Bus once the accessibility bus runs.
        czekaj(lambda: subprocess.run(
            [_szukaj_programu("dbus-send"), "--session", "--print-reply", "--reply-timeout=1000",
             "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=5).returncode == 0,
            "magistrala dostępności (org.a11y.Bus)")

    def uruchom(self, argumenty, srodowisko=None, sekundy=20):
        """Starts a Qt program with its accessibility bridge on and returns its application object once it
        is on the bus with a window."""
        env = dict(os.environ)
        env.update({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb",
                    "QT_ACCESSIBILITY": "1"})
        env.update(srodowisko or {})
        proces = subprocess.Popen(argumenty, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.procesy.append(proces)
        self.programy.append(proces)

        def aplikacja():
            if proces.poll() is not None:
                raise BladDostepnosci(f"{argumenty[0]} zakończył się: {proces.stderr.read().decode()}")
            pulpit = pyatspi.Registry.getDesktop(0)
            for i in range(pulpit.childCount):
                app = pulpit.getChildAtIndex(i)
                if app is not None and app.get_process_id() == proces.pid and app.childCount > 0:
                    return app
            return None

        return czekaj(aplikacja, f"aplikacja {argumenty[0]} na magistrali", sekundy)

    def zakoncz(self):
        """Ends the programs started by `uruchom`; the buses stay for the next one."""
        for proces in self.programy:
            if proces.poll() is None:
                proces.terminate()
            try:
                proces.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proces.kill()
                proces.wait()
        self.programy.clear()

    def __exit__(self, *_):
        for proces in reversed(self.procesy):
            if proces.poll() is None:
                proces.terminate()
        for proces in reversed(self.procesy):
            try:
                proces.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proces.kill()
                proces.wait()
        self.procesy.clear()
        if self.katalog:
            shutil.rmtree(self.katalog, ignore_errors=True)
        return False


# ----------------------------------------------------------------------------- reading and driving

def odswiez(obiekt):
    """Forgets what the client library cached of the object, so the next read asks the program."""
    obiekt.clearCache()
    return obiekt


def nazwa(obiekt):
    return obiekt.name or ""


def opis(obiekt):
    return obiekt.description or ""


def rola(obiekt):
    """The role as AT-SPI names it: "push button", "label", "text", "frame", ..."""
    return obiekt.getRoleName()


def stany(obiekt):
    return obiekt.getState()


def widoczny(obiekt):
    s = stany(obiekt)
    return s.contains(pyatspi.STATE_VISIBLE) and s.contains(pyatspi.STATE_SHOWING)


def potomkowie(korzen):
    """Every object below `korzen`, breadth first."""
    kolejka = [korzen]
    while kolejka:
        obiekt = kolejka.pop(0)
        for i in range(obiekt.childCount):
            dziecko = obiekt.getChildAtIndex(i)
            if dziecko is not None:
                yield dziecko
                kolejka.append(dziecko)


def znajdz(korzen, rola=None, nazwa=None, poczatek=None, warunek=None):
    """The first object below `korzen` of this role, with this name (or a name that starts with
    `poczatek`) and for which `warunek` holds; None when there is none."""
    for obiekt in potomkowie(korzen):
        if rola is not None and obiekt.getRoleName() != rola:
            continue
        if nazwa is not None and (obiekt.name or "") != nazwa:
            continue
        if poczatek is not None and not (obiekt.name or "").startswith(poczatek):
            continue
        if warunek is not None and not warunek(obiekt):
            continue
        return obiekt
    return None


def powiazane(obiekt, typ):
    """The objects of the relation `typ` (pyatspi.RELATION_LABELLED_BY, ...) of `obiekt`."""
    wynik = []
    for relacja in obiekt.getRelationSet():
        if relacja.getRelationType() == typ:
            wynik.extend(relacja.getTarget(i) for i in range(relacja.getNTargets()))
    return wynik


def tekst(obiekt):
    """The whole text of an object with a text interface (an edit box)."""
    t = obiekt.queryText()
    return t.getText(0, t.characterCount)


def wpisz(obiekt, napis):
    """Replaces an edit box's text, as a screen reader's user would through its editable text."""
    if not obiekt.queryEditableText().setTextContents(napis):
        raise BladDostepnosci(f"pole {nazwa(obiekt)!r} nie przyjęło tekstu {napis!r}")
    czekaj(lambda: tekst(odswiez(obiekt)) == napis, f"tekst {napis!r} w polu {nazwa(obiekt)!r}")


def nacisnij(obiekt):
    """Presses a button through its first action (Qt's "Press")."""
    akcje = obiekt.queryAction()
    if akcje.nActions < 1 or not akcje.doAction(0):
        raise BladDostepnosci(f"nie da się nacisnąć {nazwa(obiekt)!r}")


class Sluchacz:
    """Records the events of one kind ("object:property-change:accessible-name", ...) that the program
    sends, as a screen reader hears of changes."""

    def __init__(self, rodzaj):
        self.rodzaj = rodzaj
        self.zdarzenia = []
        pyatspi.Registry.registerEventListener(self._zapisz, rodzaj)

    def _zapisz(self, zdarzenie):
        try:
            self.zdarzenia.append((zdarzenie.source.name or "", zdarzenie.source.description or ""))
        except Exception:  # the source went away meanwhile
            pass

    def wyczysc(self):
        zdarzenia()
        self.zdarzenia.clear()

    def zamknij(self):
        pyatspi.Registry.deregisterEventListener(self._zapisz, self.rodzaj)
