// La bibliothèque des codes dans le vrai programme : les cinq commandes depuis la page, le pack
// livré à côté de l'exécutable, codes.sqlite dans le dossier de l'application, le corps brut.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { demarrer } = require('./pilote.js');

const RACINE = path.resolve(__dirname, '..', '..');
const CRPA = 'code-des-relations-entre-le-public-et-l-administration';

// Le résultat revient en texte JSON : le pilote ne garde pas l'ordre des clés d'un objet.
const APPELER = `const [commande, args, fin] = arguments;
  window.ordalisNatif.invoke(commande, args).then(ok => fin({ ok: JSON.stringify(ok) }), e => fin({ erreur: String(e) }));`;
const APPELER_BRUT = `const [commande, texte, fin] = arguments;
  window.ordalisNatif.invoke(commande, new TextEncoder().encode(texte)).then(ok => fin({ ok }), e => fin({ erreur: String(e) }));`;

test('codes : lire un pack, indexer, chercher, depuis la page', async () => {
  const o = await demarrer();
  try {
    const appel = async (commande, args) => {
      const r = await o.executerAsync(APPELER, commande, args ?? null);
      return 'ok' in r ? { ok: JSON.parse(r.ok) } : r;
    };
    assert.deepEqual(await appel('codes_index_etat'), { ok: {} });
    assert.ok(fs.existsSync(path.join(o.dossierApp, 'codes.sqlite')));

    const attendu = zlib.gunzipSync(fs.readFileSync(path.join(RACINE, 'resources/bibliotheque', CRPA + '.json.gz'))).toString('utf8');
    const lu = await appel('codes_lire_pack', { slug: CRPA });
    assert.equal(lu.ok, attendu);
    assert.deepEqual(await appel('codes_lire_pack', { slug: '../x' }), { erreur: 'nom de code invalide' });
    assert.deepEqual(await appel('codes_lire_pack', { slug: 'code-civil' }), { erreur: 'absent' });

    const code = JSON.parse(attendu);
    assert.deepEqual(await appel('codes_indexer_pack', { slug: CRPA }), { ok: code.articles.length });
    assert.deepEqual(await appel('codes_index_etat'), { ok: { [CRPA]: code.version } });

    const num = await appel('codes_chercher', { q: '', numero: 'art. L. 100-1', slugs: [], limite: 60 });
    assert.equal(num.ok.length, 1);
    assert.deepEqual(Object.keys(num.ok[0]), ['slug', 'i', 'num', 'titres', 'extrait', 'score']);
    assert.equal(num.ok[0].num, 'L100-1');
    const mots = await appel('codes_chercher', { q: 'silence vaut acceptation', numero: null, slugs: [CRPA], limite: 5 });
    assert.ok(mots.ok.length > 0 && mots.ok.length <= 20);
    assert.ok(mots.ok.every(h => h.slug === CRPA && h.extrait.includes('\u0001')));
    assert.match((await appel('codes_chercher', { q: 'x', slugs: [], limite: -1 })).erreur, /limite/);

    // Un code téléchargé arrive en octets bruts.
    const petit = JSON.stringify({ slug: 'essai', version: '2026-01-01', sections: [['Titre', -1]],
      articles: [['1', 'Un texte où paraît le mot déchéance.', '', '', 0]] });
    assert.deepEqual(await o.executerAsync(APPELER_BRUT, 'codes_indexer', petit), { ok: 1 });
    const hit = await appel('codes_chercher', { q: 'DECHEANCE', slugs: ['essai'], limite: 1 });
    assert.equal(hit.ok[0].titres, 'Titre');
    assert.match((await o.executerAsync(APPELER_BRUT, 'codes_indexer', '["s","v",[]]')).erreur,
      /^code illisible : invalid length 3, expected struct Code with 4 elements at line 1 column 12$/);
  } finally {
    await o.arreter();
  }
});
