#!/usr/bin/env node
// Runs every generator of tools/ (files named gen-*.js), in name order. Each writes files that are
// built from npm packages (fonts, code packs, catalogue) into pages/ and resources/, never committed.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');

const dossier = __dirname;
const generateurs = fs.readdirSync(dossier).filter(n => /^gen-.*\.js$/.test(n)).sort();
for (const nom of generateurs) {
  const debut = Date.now();
  execFileSync(process.execPath, [path.join(dossier, nom)], { stdio: 'inherit' });
  console.log(`[generer] ${nom} : ${Date.now() - debut} ms`);
}
