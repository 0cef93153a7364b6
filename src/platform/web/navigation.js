// The navigation module of the browser build: Recast Navigation's WebAssembly build and its
// JavaScript interface (the npm packages @recast-navigation/core and @recast-navigation/wasm,
// copied into the page's navigation/ folder), loaded before the game starts. NavBridge.cpp calls
// Module.lastdayNav with places in the game's memory; each call reads its arguments there and
// writes its results back, with Detour's status values.
Module.lastdayNav = (function () {
  const kFailure = 0x80000000 >>> 0;
  const kSuccess = 0x40000000;
  // Bake failures, as BakeFailure in platform/nav/detail/NavMesh.h.
  const Fail = { Heightfield: 1, Rasterize: 2, Regions: 3, Contours: 4, Polygons: 5, Detail: 6,
    NothingWalkable: 7, TooManyCorners: 8, Tile: 9 };
  let R = null;  // the interface, once loaded
  const meshes = new Map();
  let nextMesh = 1;

  const f32 = (p) => p >> 2;
  const vec = (p) => ({ x: HEAPF32[f32(p)], y: HEAPF32[f32(p) + 1], z: HEAPF32[f32(p) + 2] });
  const put = (p, v) => { HEAPF32[f32(p)] = v.x; HEAPF32[f32(p) + 1] = v.y; HEAPF32[f32(p) + 2] = v.z; };
  const status = (s) => s >>> 0;

  function where() {
    if (typeof ENVIRONMENT_IS_NODE !== 'undefined' && ENVIRONMENT_IS_NODE) {
      return require('url').pathToFileURL(require('path').join(__dirname, 'navigation/')).href;
    }
    return new URL('navigation/', document.baseURI).href;
  }

  async function load() {
    const base = where();
    R = await import(base + 'core.mjs');
    const factory = (await import(base + 'recast-navigation.wasm.js')).default;
    let options;
    if (typeof ENVIRONMENT_IS_NODE !== 'undefined' && ENVIRONMENT_IS_NODE) {
      // That build fetches its code as a page would; under node it is handed over instead.
      const file = require('url').fileURLToPath(base + 'recast-navigation.wasm.wasm');
      options = { wasmBinary: require('fs').readFileSync(file) };
    }
    await R.init(() => factory(options));
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    addRunDependency('navigation');
    load().catch(function (e) {
      R = null;
      err('navigation module: ' + e + '; agents stand still');
    }).finally(function () { removeRunDependency('navigation'); });
  });

  function mesh(id) { return meshes.get(id); }

  return {
    ready: () => R !== null,

    create(bytes) {
      const data = new R.UnsignedCharArray();
      data.copy(bytes);
      const nm = new R.NavMesh();
      if (!nm.initSolo(data)) {  // on success the mesh owns the data
        data.destroy();
        nm.destroy();
        return 0;
      }
      const query = new R.NavMeshQuery(nm, { maxNodes: 4096 });
      const id = nextMesh++;
      meshes.set(id, { nm, query });
      return id;
    },

    destroy(id) {
      const m = mesh(id);
      if (!m) return;
      m.query.destroy();
      m.nm.destroy();
      meshes.delete(id);
    },

    polygons(id) {
      const m = mesh(id);
      let n = 0;
      for (let i = 0; i < m.nm.getMaxTiles(); i++) {
        const tile = m.nm.getTile(i);
        const header = tile && tile.header();
        if (header) n += header.polyCount();
      }
      return n;
    },

    nearest(id, center, extents, refOut, pointOut) {
      const r = mesh(id).query.findNearestPoly(vec(center), { halfExtents: vec(extents) });
      HEAPU32[refOut >> 2] = r.nearestRef;
      put(pointOut, r.nearestPoint);
      return status(r.status);
    },

    findPath(id, start, end, a, b, pathOut, countOut, max) {
      const r = mesh(id).query.findPath(start, end, vec(a), vec(b), { maxPathPolys: max });
      const n = Math.min(r.polys.size, max);
      for (let i = 0; i < n; i++) HEAPU32[(pathOut >> 2) + i] = r.polys.get(i);
      HEAP32[countOut >> 2] = n;
      r.polys.destroy();
      return status(r.status);
    },

    closestOnPoly(id, ref, pos, out, overOut) {
      const r = mesh(id).query.closestPointOnPoly(ref, vec(pos));
      if (r.success) put(out, r.closestPoint);
      HEAP32[overOut >> 2] = r.isPointOverPoly ? 1 : 0;
      return status(r.status);
    },

    straightPath(id, a, b, path, n, points, flags, refs, countOut, max, options) {
      const polys = [];
      for (let i = 0; i < n; i++) polys.push(HEAPU32[(path >> 2) + i]);
      const r = mesh(id).query.findStraightPath(vec(a), vec(b), polys,
        { maxStraightPathPoints: max, straightPathOptions: options });
      const count = Math.min(r.straightPathCount, max);
      for (let i = 0; i < count; i++) {
        HEAPF32[f32(points) + 3 * i] = r.straightPath.get(3 * i);
        HEAPF32[f32(points) + 3 * i + 1] = r.straightPath.get(3 * i + 1);
        HEAPF32[f32(points) + 3 * i + 2] = r.straightPath.get(3 * i + 2);
        if (flags) HEAPU8[flags + i] = r.straightPathFlags.get(i);
        if (refs) HEAPU32[(refs >> 2) + i] = r.straightPathRefs.get(i);
      }
      HEAP32[countOut >> 2] = count;
      r.straightPath.destroy();
      r.straightPathFlags.destroy();
      r.straightPathRefs.destroy();
      return status(r.status);
    },

    moveAlong(id, start, a, b, out, visitedOut, countOut, max) {
      const r = mesh(id).query.moveAlongSurface(start, vec(a), vec(b), { maxVisitedSize: max });
      if (r.success) put(out, r.resultPosition);
      const n = Math.min(r.visited.length, max);
      for (let i = 0; i < n; i++) HEAPU32[(visitedOut >> 2) + i] = r.visited[i];
      HEAP32[countOut >> 2] = n;
      return status(r.status);
    },

    polyHeight(id, ref, pos, heightOut) {
      const r = mesh(id).query.getPolyHeight(ref, vec(pos));
      if (r.success) HEAPF32[f32(heightOut)] = r.height;
      return status(r.status);
    },

    // As Detour's query with the default filter: the polygon exists and has a flag.
    valid(id, ref) {
      const m = mesh(id);
      if (!m.nm.isValidPolyRef(ref)) return false;
      const r = m.nm.getPolyFlags(ref);
      return (status(r.status) & kSuccess) !== 0 && (r.flags & 0xffff) !== 0;
    },

    // The bake of platform/nav/detail/NavBake.cpp, step for step, with the walkable mark of each
    // triangle already made. The tile goes into memory the game frees; returns a BakeFailure.
    bake(verts, nverts, tris, ntris, areas, recipe, dataOut, sizeOut) {
      // The recipe's fields in the order of run_recast's list (NavBridge.cpp).
      const c = HEAPF32.slice(f32(recipe), f32(recipe) + 16);
      const cs = c[0], ch = c[1], wHeight = c[3], wClimb = c[4], wRadius = c[5];
      const maxEdge = c[6], maxError = c[7], minRegion = c[8], mergeRegion = c[9], nvp = c[10];
      const detailDist = c[11], detailError = c[12], agentHeight = c[13], agentRadius = c[14];
      const agentClimb = c[15];
      const v = new R.VerticesArray();
      v.copy(HEAPF32.slice(f32(verts), f32(verts) + nverts * 3));
      const t = new R.TrianglesArray();
      t.copy(HEAP32.slice(tris >> 2, (tris >> 2) + ntris * 3));
      const a = new R.TriangleAreasArray();
      a.copy(HEAPU8.slice(areas, areas + ntris));
      const ctx = new R.RecastBuildContext();
      const made = [];
      const done = (failure) => {
        for (let i = made.length - 1; i >= 0; i--) made[i].free(made[i].what);
        v.destroy(); t.destroy(); a.destroy(); ctx.destroy();
        return failure;
      };
      const keep = (free, what) => { made.push({ free: free, what: what }); return what; };

      const bounds = R.calcBounds(v, nverts);
      const bmin = [bounds.get_bmin(0), bounds.get_bmin(1), bounds.get_bmin(2)];
      const bmax = [bounds.get_bmax(0), bounds.get_bmax(1), bounds.get_bmax(2)];
      R.Raw.destroy(bounds);
      const grid = R.calcGridSize(bmin, bmax, cs);
      const width = grid.width, height = grid.height;
      R.Raw.destroy(grid);

      const solid = keep(R.freeHeightfield, R.allocHeightfield());
      if (!R.createHeightfield(ctx, solid, width, height, bmin, bmax, cs, ch)) return done(Fail.Heightfield);
      if (!R.rasterizeTriangles(ctx, v, nverts, t, a, ntris, solid, wClimb)) return done(Fail.Rasterize);
      R.filterLowHangingWalkableObstacles(ctx, wClimb, solid);
      R.filterLedgeSpans(ctx, wHeight, wClimb, solid);
      R.filterWalkableLowHeightSpans(ctx, wHeight, solid);

      const chf = keep(R.freeCompactHeightfield, R.allocCompactHeightfield());
      if (!R.buildCompactHeightfield(ctx, wHeight, wClimb, solid, chf) ||
          !R.erodeWalkableArea(ctx, wRadius, chf) || !R.buildDistanceField(ctx, chf) ||
          !R.buildRegions(ctx, chf, 0, minRegion, mergeRegion)) return done(Fail.Regions);
      const contours = keep(R.freeContourSet, R.allocContourSet());
      if (!R.buildContours(ctx, chf, maxError, maxEdge, contours, R.Recast.RC_CONTOUR_TESS_WALL_EDGES))
        return done(Fail.Contours);
      const poly = keep(R.freePolyMesh, R.allocPolyMesh());
      if (!R.buildPolyMesh(ctx, contours, nvp, poly)) return done(Fail.Polygons);
      const detail = keep(R.freePolyMeshDetail, R.allocPolyMeshDetail());
      if (!R.buildPolyMeshDetail(ctx, poly, chf, detailDist, detailError, detail)) return done(Fail.Detail);
      if (poly.npolys() === 0) return done(Fail.NothingWalkable);
      if (poly.nverts() >= 0xffff) return done(Fail.TooManyCorners);
      for (let i = 0; i < poly.npolys(); i++) poly.setFlags(i, poly.areas(i) === R.Recast.RC_WALKABLE_AREA ? 1 : 0);

      const params = new R.NavMeshCreateParams();
      params.setPolyMeshCreateParams(poly);
      params.setPolyMeshDetailCreateParams(detail);
      params.setWalkableHeight(agentHeight);
      params.setWalkableRadius(agentRadius);
      params.setWalkableClimb(agentClimb);
      const pmin = poly.bmin(), pmax = poly.bmax();
      params.setBoundsMin([pmin.x, pmin.y, pmin.z]);
      params.setBoundsMax([pmax.x, pmax.y, pmax.z]);
      params.setCellSize(cs);
      params.setCellHeight(ch);
      params.setBuildBvTree(true);
      const result = R.createNavMeshData(params);
      params.destroy();
      if (!result.success) {
        result.navMeshData.destroy();
        return done(Fail.Tile);
      }
      const bytes = result.navMeshData.toTypedArray().slice();
      result.navMeshData.destroy();
      const p = _malloc(bytes.length);
      HEAPU8.set(bytes, p);  // after the allocation, which may have moved the memory's view
      HEAPU32[dataOut >> 2] = p;
      HEAP32[sizeOut >> 2] = bytes.length;
      return done(0);
    },
  };
})();
