#!/usr/bin/env python3
# footplate route --json beside openBVE's own route parser (obvehost route) on
# the example routes and every route fixture: the same sections, beacons,
# stations and limits, and a route refused by both or by neither. The
# differences that remain are listed below with their reason.
#   openbve-compare.py SHARED-FOLDER FOOTPLATE     (run from the top of the source tree)
# Exits 77 (skipped) when SHARED-FOLDER has no obvehost or Mono is missing.
import glob, json, os, shutil, subprocess, sys

shared, footplate = sys.argv[1], sys.argv[2]
obvehost = os.path.join(shared, 'openbve', 'host', 'bin', 'obvehost.exe')
if not os.path.exists(obvehost) or shutil.which('mono') is None:
    print('skipped: openBVE\'s route parser (%s) or Mono is not here' % obvehost)
    sys.exit(77)

ROUTES = sorted(glob.glob('examples/routes/*.csv') + glob.glob('examples/routes/*.rw') +
                glob.glob('examples/routes/*.map.txt') + glob.glob('tests/route/fixtures/*.csv') +
                glob.glob('tests/route/fixtures/*.rw') + glob.glob('tests/route/fixtures/*.map.txt') +
                ['tests/route/fixtures/includes/main.csv'])
# Files that are parts of another route, not routes of their own.
PARTS = {'tests/route/fixtures/errors-part.csv'}

# What the two readings may differ in, and why.
def rain_beacon(b):
    # openBVE's CSV/RW builder adds its rain beacon (type 21) at a block's start and then
    # replaces that block's event list, so no rain beacon reaches a plug-in there (a fault
    # of openBVE's); footplate route lists it with section -1, as BVE sends it.
    return b['type'] == 21 and b.get('line', 0) is None
def atc_status_beacon(b):
    # openBVE adds beacons of its own ATC (type -16777215) where a station's safety system
    # is ATC, the default of Track.Station; no British plug-in reads them and footplate
    # route does not list them.
    return b['type'] == -16777215
# openBVE's stop point is the one for a train of 4 cars (obvehost's default); footplate
# route's the one for a train of any length: they differ where a station has several.
SEVERAL_STOPS = {('tests/route/fixtures/stations.csv', 'Dunmore')}

def run(command):
    p = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        return p.returncode, json.loads(p.stdout.decode('utf-8')) if p.stdout.strip() else None
    except ValueError:
        return p.returncode, None

def close(a, b):
    return (a is None and b is None) or (a is not None and b is not None and abs(a - b) < 1e-6)

failed = 0
for route in ROUTES:
    if route in PARTS:
        continue
    ob_status, ob = run(['mono', obvehost, 'route', route])
    fp_status, fp = run([footplate, 'route', '--json', route])
    problems = []
    if (ob_status == 2) != (fp_status == 2):
        problems.append('openBVE exits %d, footplate route %d' % (ob_status, fp_status))
    elif fp_status == 0:
        pairs = [
            ('sections', [(s['index'], s['at_m'], s['aspects']) for s in ob['sections']],
                         [(s['index'], s['at_m'], s['aspects']) for s in fp['sections']]),
            ('beacons', [(b['at_m'], b['type'], b['section'], b['data']) for b in ob['beacons'] if not atc_status_beacon(b)],
                        [(b['at_m'], b['type'], b['section'], b['data']) for b in fp['beacons'] if not rain_beacon(b)]),
            ('stations', [(s['name'], None if (route, s['name']) in SEVERAL_STOPS else s['stop_m'], s['doors']) for s in ob['stations']],
                         [(s['name'], None if (route, s['name']) in SEVERAL_STOPS else s['stop_m'], s['doors']) for s in fp['stations']]),
            ('limits', [(l['at_m'], l['kmh']) for l in ob['limits']], [(l['at_m'], l['kmh']) for l in fp['limits']]),
        ]
        for name, a, b in pairs:
            same = len(a) == len(b) and all(
                all(close(x, y) if isinstance(x, float) or isinstance(y, float) else x == y for x, y in zip(p, q))
                for p, q in zip(a, b))
            if not same:
                problems.append('%s differ:\n    openBVE  %s\n    footplate %s' % (name, a, b))
    if problems:
        failed += 1
        print('%s:' % route)
        for p in problems:
            print('  ' + p)
print('%d routes: %s' % (len([r for r in ROUTES if r not in PARTS]),
                        'openBVE and footplate route agree on each' if failed == 0 else '%d differ' % failed))
sys.exit(1 if failed else 0)
