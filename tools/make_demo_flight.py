#!/usr/bin/env python3
"""Writes the bundled demo: data/demo/demo-flight.nmea and data/demo/threshold.pos.

A circuit flight at an invented airfield, "Erlenried" (one grass runway 08/26, 900 m,
field elevation 468 m, in farmland of southern Germany): lined up on the threshold of
runway 26, take-off towards 258 deg true, a left-hand circuit at 250 m above the field,
a long straight final on a 3 deg glide path to the threshold of runway 26, landing and
roll-out. One report a second: GGA, GSA, three GSV and RMC of the GP talker, with correct
checksums and CRLF line ends, and a constellation of 12 satellites that move slowly, rise
and set, with varying signal strengths.

Altitude: the program takes GGA field 9 as the receiver's height above the ellipsoid and
subtracts the geoid separation of field 11 to show the height above mean sea level, so
field 9 carries elevation + separation and field 11 the separation (47.9 m here).

threshold.pos is the positions file of the threshold of runway 26 in the program's typed
form, with the runway course 258 as its OBS course, so that go-to navigation to it shows
the approach on the HSI's course and glide slope.

Standard library only; the output is the same on every run. Usage:
    python3 tools/make_demo_flight.py [OUTPUT_FOLDER]     (default: data/demo)
"""

import math
import os
import random
import sys

# The airfield.
THRESHOLD_LAT = 48.318400      # threshold of runway 26 [deg, north]
THRESHOLD_LON = 10.452700      # [deg, east]
FIELD_ELEVATION = 468.0        # [m above mean sea level]
GEOID_SEPARATION = 47.9        # [m]
RUNWAY_COURSE = 258.0          # runway 26, true course [deg]

# The flight.
CIRCUIT_HEIGHT = 250.0         # [m above the field]
TURN_RADIUS = 400.0            # [m]
CROSSWIND_LENGTH = 800.0       # [m]
UPWIND_END = 2000.0            # along-runway distance of the crosswind turn [m]
FINAL_START = -5000.0          # along-runway position where the base turn ends on final [m]
GLIDE_PATH = 3.0               # [deg]
START_TIME = 10 * 3600 + 14 * 60   # 10:14:00 UTC
DATE = "140624"                # ddmmyy
STEP = 0.1                     # simulation step [s]

EARTH_RADIUS = 6371000.0
KNOTS = 1.0 / 0.514444         # m/s to knots


def nmea(body):
    """One sentence: "$" body "*" checksum CR LF."""
    checksum = 0
    for ch in body:
        checksum ^= ord(ch)
    return "$%s*%02X\r\n" % (body, checksum)


def lat_field(lat):
    minutes = round(abs(lat) * 60.0, 4)
    deg, mins = divmod(minutes, 60.0)
    return "%02d%07.4f,%s" % (int(deg), mins, "N" if lat >= 0 else "S")


def lon_field(lon):
    minutes = round(abs(lon) * 60.0, 4)
    deg, mins = divmod(minutes, 60.0)
    return "%03d%07.4f,%s" % (int(deg), mins, "E" if lon >= 0 else "W")


def hhmmss(t):
    t = int(t) % 86400
    return "%02d%02d%02d.00" % (t // 3600, t // 60 % 60, t % 60)


class Aircraft:
    """Position in the runway frame: u along runway 26 from its threshold [m], v to the
    left of it [m]; heading relative to the runway course [deg, counter-clockwise positive];
    ground speed [m/s]; height above the field [m]."""

    def __init__(self):
        self.u = 0.0
        self.v = 0.0
        self.rel_heading = 0.0
        self.speed = 0.0
        self.height = 0.0
        self.climb = 0.0

    def move(self, dt, turn_rate=0.0):
        self.rel_heading += turn_rate * dt
        a = math.radians(self.rel_heading)
        self.u += self.speed * math.cos(a) * dt
        self.v += self.speed * math.sin(a) * dt

    def course(self):
        return (RUNWAY_COURSE - self.rel_heading) % 360.0

    def lat_lon(self):
        c = math.radians(RUNWAY_COURSE)
        left = math.radians(RUNWAY_COURSE - 90.0)
        east = self.u * math.sin(c) + self.v * math.sin(left)
        north = self.u * math.cos(c) + self.v * math.cos(left)
        lat = THRESHOLD_LAT + math.degrees(north / EARTH_RADIUS)
        lon = THRESHOLD_LON + math.degrees(east / (EARTH_RADIUS * math.cos(math.radians(lat))))
        return lat, lon


def approach(value, target, rate, dt):
    if value < target:
        return min(target, value + rate * dt)
    return max(target, value - rate * dt)


def fly():
    """Yields the aircraft once a second, from lined up to stopped."""
    ac = Aircraft()
    t = 0.0
    next_report = 0.0
    phase = "hold"
    turned = 0.0
    leg_start = 0.0
    stop_time = None
    tan_gp = math.tan(math.radians(GLIDE_PATH))

    while True:
        if t >= next_report - 1e-9:
            yield ac, phase
            next_report += 1.0
            if phase == "stopped":
                return
        turn_rate = 0.0
        if phase == "hold":
            if t >= 10.0:
                phase = "roll"
        elif phase == "roll":
            ac.speed = approach(ac.speed, 30.0, 2.0, STEP)
            if ac.speed >= 30.0:
                phase = "upwind"
        elif phase in ("upwind", "turn1", "crosswind", "turn2", "downwind"):
            target_speed = 45.0 if phase == "downwind" else 36.0
            ac.speed = approach(ac.speed, target_speed, 0.5, STEP)
            ac.climb = 3.5 if ac.height < CIRCUIT_HEIGHT else 0.0
            ac.height = min(CIRCUIT_HEIGHT, ac.height + ac.climb * STEP)
            if phase == "upwind" and ac.u >= UPWIND_END:
                phase, turned = "turn1", 0.0
            elif phase in ("turn1", "turn2"):
                turn_rate = math.degrees(ac.speed / TURN_RADIUS)
                turned += turn_rate * STEP
                if turned >= 90.0:
                    turn_rate -= (turned - 90.0) / STEP
                    phase = "crosswind" if phase == "turn1" else "downwind"
                    leg_start = ac.v
            elif phase == "crosswind" and ac.v - leg_start >= CROSSWIND_LENGTH:
                phase, turned = "turn2", 0.0
            elif phase == "downwind" and ac.u <= FINAL_START:
                phase, turned = "turn3", 0.0
        elif phase in ("turn3", "base", "turn4"):
            ac.speed = approach(ac.speed, 38.0 if phase != "turn4" else 34.0, 0.5, STEP)
            if phase in ("turn3", "turn4"):
                turn_rate = math.degrees(ac.speed / TURN_RADIUS)
                turned += turn_rate * STEP
                if turned >= 90.0:
                    turn_rate -= (turned - 90.0) / STEP
                    phase = "base" if phase == "turn3" else "final"
            elif ac.v <= TURN_RADIUS:
                phase, turned = "turn4", 0.0
        elif phase == "final":
            ac.speed = approach(ac.speed, 33.0, 0.3, STEP)
            # Hold the centre line and the glide path to the threshold.
            if ac.rel_heading > 180.0:
                ac.rel_heading -= 360.0
            wanted = -math.degrees(math.atan2(ac.v, 1500.0))
            ac.rel_heading = approach(ac.rel_heading, wanted, 2.0, STEP)
            distance = max(0.0, -ac.u)
            on_path = distance * tan_gp
            if ac.height > on_path:
                ac.height = max(on_path, ac.height - 4.0 * STEP)
            if ac.height < 8.0 and distance < 160.0:
                phase = "flare"
        elif phase == "flare":
            ac.speed = approach(ac.speed, 29.0, 1.0, STEP)
            ac.height = max(0.0, ac.height - max(0.5, ac.height * 0.5) * STEP)
            if ac.height <= 0.0:
                phase = "rollout"
        elif phase == "rollout":
            ac.speed = approach(ac.speed, 7.0, 1.8, STEP)
            if ac.speed <= 7.0:
                phase, leg_start = "taxi", t
        elif phase == "taxi":
            if t - leg_start >= 12.0:
                ac.speed = approach(ac.speed, 0.0, 2.0, STEP)
                if ac.speed <= 0.0:
                    if stop_time is None:
                        stop_time = t
                    if t - stop_time >= 5.0:
                        phase = "stopped"
        ac.move(STEP, turn_rate)
        if ac.rel_heading >= 360.0:
            ac.rel_heading -= 360.0
        t += STEP


class Satellite:
    def __init__(self, prn, elevation, azimuth, elevation_rate, azimuth_rate, rng):
        self.prn = prn
        self.elevation = elevation        # [deg]
        self.azimuth = azimuth            # [deg]
        self.elevation_rate = elevation_rate  # [deg/s]
        self.azimuth_rate = azimuth_rate      # [deg/s]
        self.fade = 0.0                   # slow random part of the signal [dB]
        self.rng = rng

    def step(self, dt):
        self.elevation += self.elevation_rate * dt
        self.azimuth = (self.azimuth + self.azimuth_rate * dt) % 360.0
        self.fade = max(-6.0, min(4.0, self.fade * 0.9 + self.rng.gauss(0.0, 0.8)))

    def snr(self):
        """Signal strength [dB-Hz], or None while not tracked."""
        if self.elevation < 3.0:
            return None
        value = 24.0 + 0.42 * min(self.elevation, 60.0) + self.fade
        return int(max(12.0, min(50.0, value)))


def constellation(rng):
    # prn, elevation, azimuth, and their rates per minute: two rise and one sets during
    # the flight, the others drift slowly across the sky.
    table = [
        (2, 63.0, 48.0, -0.9, 2.1), (5, 38.0, 121.0, 1.1, -0.6), (7, 71.0, 283.0, 0.6, -1.9),
        (9, 22.0, 205.0, -1.4, 0.8), (12, -4.0, 329.0, 1.6, 0.5), (13, 47.0, 167.0, -0.7, 1.2),
        (15, 14.0, 82.0, -1.2, -0.4), (18, 9.0, 251.0, -1.6, 0.7), (20, 30.0, 312.0, 0.9, -0.9),
        (24, 55.0, 229.0, -0.8, 1.5), (26, -1.0, 14.0, 1.3, -0.3), (29, 18.0, 140.0, 1.0, 0.6),
    ]
    return [Satellite(p, e, a, er / 60.0, ar / 60.0, rng) for p, e, a, er, ar in table]


def dops(used):
    """PDOP, HDOP, VDOP of the satellites in use (elevation, azimuth in degrees)."""
    rows = []
    for sat in used:
        e, a = math.radians(sat.elevation), math.radians(sat.azimuth)
        rows.append([-math.cos(e) * math.sin(a), -math.cos(e) * math.cos(a), -math.sin(e), 1.0])
    n = 4
    m = [[sum(r[i] * r[j] for r in rows) for j in range(n)] + [1.0 if i == j else 0.0
                                                                for j in range(n)]
         for i in range(n)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(m[r][col]))
        m[col], m[pivot] = m[pivot], m[col]
        p = m[col][col]
        m[col] = [x / p for x in m[col]]
        for r in range(n):
            if r != col:
                f = m[r][col]
                m[r] = [x - f * y for x, y in zip(m[r], m[col])]
    q = [row[n:] for row in m]
    return (math.sqrt(q[0][0] + q[1][1] + q[2][2]), math.sqrt(q[0][0] + q[1][1]),
            math.sqrt(q[2][2]))


def report(t, ac, sats, rng):
    lat, lon = ac.lat_lon()
    lat += rng.gauss(0.0, 0.3) / 111000.0
    in_view = sorted((s for s in sats if s.elevation > 0.0), key=lambda s: s.prn)
    used = [s for s in in_view if s.snr() is not None and s.snr() >= 25 and s.elevation >= 5.0]
    pdop, hdop, vdop = dops(used)
    msl = FIELD_ELEVATION + ac.height + rng.gauss(0.0, 0.4)
    lines = []
    lines.append(nmea("GPGGA,%s,%s,%s,1,%02d,%.1f,%.1f,M,%.1f,M,," % (
        hhmmss(t), lat_field(lat), lon_field(lon), len(used), hdop, msl + GEOID_SEPARATION,
        GEOID_SEPARATION)))
    prns = ["%02d" % s.prn for s in used][:12]
    prns += [""] * (12 - len(prns))
    lines.append(nmea("GPGSA,A,3,%s,%.1f,%.1f,%.1f" % (",".join(prns), pdop, hdop, vdop)))
    total = (len(in_view) + 3) // 4
    for k in range(total):
        fields = ["GPGSV", str(total), str(k + 1), "%02d" % len(in_view)]
        for s in in_view[4 * k:4 * k + 4]:
            snr = s.snr()
            fields += ["%02d" % s.prn, "%02d" % int(round(s.elevation)),
                       "%03d" % (int(round(s.azimuth)) % 360), "" if snr is None else "%02d" % snr]
        lines.append(nmea(",".join(fields)))
    lines.append(nmea("GPRMC,%s,A,%s,%s,%.1f,%.1f,%s,,,A" % (
        hhmmss(t), lat_field(lat), lon_field(lon), ac.speed * KNOTS, ac.course(), DATE)))
    return "".join(lines)


def threshold_positions_file():
    """The typed positions-file line: longitude and latitude fields truncated to
    ten-thousandths of a minute, altitude, separation 0, OBS flag 1, OBS course."""
    def field(value, digits, hemispheres):
        ten_thousandths = int(abs(value) * 60.0 * 10000.0)
        deg, rest = divmod(ten_thousandths, 60 * 10000)
        mins, frac = divmod(rest, 10000)
        return "%0*d%02d.%04d,%s" % (digits, deg, mins, frac, hemispheres[0 if value >= 0 else 1])
    altitude = int(FIELD_ELEVATION + GEOID_SEPARATION) - int(GEOID_SEPARATION)
    return "$GPHOM,%s,%s,%d,0,1,%d*12\r\n" % (
        field(THRESHOLD_LON, 3, "EW"), field(THRESHOLD_LAT, 2, "NS"), altitude,
        int(RUNWAY_COURSE))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "demo")
    os.makedirs(out, exist_ok=True)
    rng = random.Random(4711)
    sats = constellation(rng)
    chunks = []
    second = 0
    for ac, _phase in fly():
        chunks.append(report(START_TIME + second, ac, sats, rng))
        for _ in range(10):
            for s in sats:
                s.step(0.1)
        second += 1
    with open(os.path.join(out, "demo-flight.nmea"), "w", newline="", encoding="ascii") as f:
        f.write("".join(chunks))
    with open(os.path.join(out, "threshold.pos"), "w", newline="", encoding="ascii") as f:
        f.write(threshold_positions_file())
    print("%d reports, %d s" % (second, second))


if __name__ == "__main__":
    main()
