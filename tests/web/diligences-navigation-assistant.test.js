// Zezevovovo dans Chromium : l'assistant IA contre un faux service local (les vrais services ne sont
// pas joignables ici) : accord, clés, requêtes de chaque service, erreurs, affichage des réponses.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');
const { ouvrirDiligences, erreurs } = require('./diligences-navigation-commun.js');

let nav;

// Un faux service, servi sur l'origine de la page (Chromium refuse qu'une page joigne une autre
// adresse locale) : il garde chaque requête et répond ce que l'essai a prévu ; 'panne' coupe la
// connexion.
const faux = { requetes: [], reponse: { status: 200, body: '{}' } };
async function brancherFaux(page) {
  await page.route(nav.base + 'faux-ia/**', (route) => {
    const req = route.request();
    faux.requetes.push({ chemin: new URL(req.url()).pathname.replace(/^\/faux-ia/, ''), entetes: req.headers(), corps: req.postDataJSON() });
    const r = typeof faux.reponse === 'function' ? faux.reponse(faux.requetes.length) : faux.reponse;
    if (r === 'panne') return route.abort('failed');
    return route.fulfill({ status: r.status, contentType: 'application/json', body: typeof r.body === 'string' ? r.body : JSON.stringify(r.body) });
  });
}

test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

// La page de l'assistant, les six services dirigés vers le faux service, au 16 décembre 2026.
async function assistant(options = {}) {
  faux.requetes = [];
  const page = await ouvrirDiligences(nav, {
    avant: async (p) => {
      await p.clock.setFixedTime(new Date('2026-12-16T10:00:00'));
      if (options.stockage) await p.addInitScript((s) => { for (const [k, v] of Object.entries(s)) localStorage.setItem(k, v); }, options.stockage);
      if (options.init) await p.addInitScript(options.init, options.initArg);
    },
  });
  await brancherFaux(page);
  await page.evaluate((base) => {
    Object.keys(aiProviders).forEach((k) => { aiProviders[k].hote = base; });
    goPage('ai');
  }, nav.base + 'faux-ia');
  await page.waitForFunction(() => document.getElementById('ai-accord-etat').textContent !== '');
  return page;
}

const bulles = (page) => page.locator('#ai-msgs .ai-bulle').allTextContents();
const dernierMessage = async (page) => (await bulles(page)).pop();

async function envoyer(page, texte) {
  await page.locator('#ai-input-2').fill(texte);
  await page.locator('#ai-input-2').press('Enter');
}

test('la note rapide disparaît sur la page de l’assistant, revient ailleurs', async () => {
  const page = await assistant();
  const visible = () => page.evaluate(() => ['fab-note', 'note-panel'].map((id) => getComputedStyle(document.getElementById(id)).display !== 'none'));
  assert.deepEqual(await visible(), [false, false]);
  await page.evaluate(() => { goPage('dashboard'); document.getElementById('note-panel').classList.add('open'); });
  assert.deepEqual(await visible(), [true, true]);
  await page.evaluate(() => goPage('ai'));
  assert.deepEqual(await visible(), [false, false]);
  await page.context().close();
});

test('sans clé : rien ne part, pas d\'accord demandé, l\'historique reste vide', async () => {
  const page = await assistant();
  await envoyer(page, 'Bonjour');
  assert.deepEqual((await bulles(page)).slice(-2), ['Bonjour', '⚠ Aucune clé API configurée pour Claude.Entrez votre clé dans le panneau de gauche.']);
  assert.equal(await page.locator('#ai-accord-fond').count(), 0);
  assert.equal(await page.evaluate(() => aiConversationHistory.length), 0);
  assert.equal(await page.locator('#ai-input-2').inputValue(), '');
  assert.equal(faux.requetes.length, 0);
  assert.equal(erreurs(page), undefined);
  await page.context().close();
});

test('accord : Annuler et Échap n\'envoient rien ; l\'accord donné, une seule requête Claude', async () => {
  const page = await assistant();
  await page.locator('#ai-apikey-anthropic').fill('sk-ant-test123');
  assert.equal(await page.locator('#ai-apikey-status-anthropic').textContent(), '✓ Format valide');
  assert.equal(await page.locator('#ai-accord-etat').textContent(), 'Rien n\'est envoyé à Claude tant que vous ne l\'avez pas autorisé.');
  await page.locator('.ai-apikey-save-btn').click();  // édition web : gardée pour la page seulement
  assert.equal(await page.locator('.ai-apikey-save-btn').textContent(), 'Non enregistrée');
  await envoyer(page, 'Bonjour');
  assert.equal(await page.locator('#ai-accord-titre').textContent(), 'Envoyer votre question à Claude ?');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'ai-accord-non');
  await page.locator('#ai-accord-non').click();
  assert.equal(await page.locator('#ai-accord-fond').count(), 0);
  assert.equal(await page.locator('#ai-input-2').inputValue(), 'Bonjour');
  // Échap est gardé par la demande d'accord : l'aide du clavier ouverte derrière reste ouverte.
  await page.evaluate(() => window._navAideClavier(true));
  await page.evaluate(() => { aiSendMsg(); });
  await page.locator('#ai-accord-fond').waitFor();
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('#ai-accord-fond').count(), 0);
  assert.equal(await page.evaluate(() => document.getElementById('kb-help-overlay').classList.contains('show')), true);
  assert.equal(faux.requetes.length, 0);
  await page.evaluate(() => window._navAideClavier(false));

  faux.reponse = { status: 200, body: { content: [{ type: 'text', text: 'Voici **le point** :\n<img src=x onerror="window.__x=1"> &lt;' }, { type: 'tool_use', id: 't' }, { type: 'text', text: ' fin' }] } };
  await page.locator('#ai-send-btn').click();
  await page.locator('#ai-accord-oui', { hasText: 'J\'autorise l\'envoi à Claude' }).click();
  await page.waitForFunction(() => aiConversationHistory.length === 2);
  assert.equal(faux.requetes.length, 1);
  const r = faux.requetes[0];
  assert.equal(r.chemin, '/v1/messages');
  assert.equal(r.entetes['x-api-key'], 'sk-ant-test123');
  assert.equal(r.entetes['anthropic-version'], '2023-06-01');
  assert.equal(r.entetes['anthropic-dangerous-direct-browser-access'], 'true');
  assert.equal(r.entetes['anthropic-beta'], 'server-side-fallback-2026-07-01');
  assert.deepEqual(r.corps, { model: 'claude-sonnet-5-5', max_tokens: 16000, fallbacks: 'default',
    system: 'Vous êtes un assistant juridique expert en droit français. Aidez les juristes avec l\'analyse de litiges, rédaction d\'actes, délais de prescription et stratégie procédurale. Réponses précises et professionnelles en markdown.',
    messages: [{ role: 'user', content: 'Bonjour' }] });
  // La réponse : le gras et les retours à la ligne, le reste en caractères.
  const derniere = page.locator('#ai-msgs .ai-msg-assistant .ai-bulle').last();
  assert.equal(await derniere.locator('b').textContent(), 'le point');
  assert.equal(await derniere.textContent(), 'Voici le point :<img src=x onerror="window.__x=1"> &lt; fin');
  assert.equal(await derniere.locator('img').count(), 0);
  assert.equal(await page.evaluate(() => window.__x), undefined);
  assert.equal(await page.evaluate(() => localStorage.getItem('sj_ai_accords')), '{"anthropic":"2026-12-16"}');
  assert.equal(await page.locator('#ai-accord-etat').textContent(), 'Envoi à Claude autorisé le 16/12/2026. Retirer mon autorisation');
  assert.equal(await page.locator('#ai-model-badge-2').textContent(), 'Claude');
  // Aucune clé ni dans le stockage de la page.
  assert.equal(await page.evaluate(() => Object.keys(localStorage).some((k) => String(localStorage.getItem(k)).includes('sk-ant-test123'))), false);
  // Retirer l'accord : il est redemandé avant l'envoi suivant.
  await page.locator('#ai-retirer-accord').click();
  assert.equal(await page.evaluate(() => localStorage.getItem('sj_ai_accords')), '{}');
  assert.equal(await page.locator('#ai-accord-etat').textContent(), 'Rien n\'est envoyé à Claude tant que vous ne l\'avez pas autorisé.');
  await envoyer(page, 'Encore');
  await page.locator('#ai-accord-fond').waitFor();
  await page.locator('#ai-accord-non').click();
  // Un appel direct, sans passer par l'envoi, ne part pas non plus sans accord.
  assert.match(await page.evaluate(() => aiCallAPI([{ role: 'user', content: 'x' }]).then(() => 'parti', (e) => e.message)), /tant que vous ne l'avez pas autorisé/);
  assert.equal(faux.requetes.length, 1);
  assert.equal(erreurs(page), undefined);
  await page.context().close();
});

test('erreurs du service : messages choisis, texte du service jamais interprété', async () => {
  const page = await assistant({ stockage: { sj_ai_accords: '{"anthropic":"2026-12-01"}' } });
  await page.locator('#ai-apikey-anthropic').fill('sk-ant-k');
  await page.locator('.ai-apikey-save-btn').click();
  const cas = [ // réponse du faux service, message montré
    [{ status: 401, body: '' }, 'Clé refusée par Claude : vérifiez-la dans le panneau de gauche. (Erreur 401)'],
    [{ status: 429, body: 'pas du JSON' }, 'Claude refuse pour l\'instant : quota ou crédit épuisé. (Erreur 429)'],
    [{ status: 400, body: { error: { message: 'Your credit balance is insufficient' } } }, 'Claude refuse pour l\'instant : quota ou crédit épuisé. (Your credit balance is insufficient)'],
    [{ status: 400, body: { error: { message: '<img src=x onerror=window.__x=1>' } } }, '<img src=x onerror=window.__x=1>'],
    [{ status: 500, body: { error: {} } }, 'Erreur 500'],
    [{ status: 200, body: { stop_reason: 'refusal', stop_details: { explanation: 'demande <b>refusée</b>' } } }, 'Le modèle a décliné cette demande : demande <b>refusée</b>'],
    [{ status: 200, body: { stop_reason: 'refusal' } }, 'Le modèle a décliné cette demande.'],
  ];
  let n = 0;
  for (const [reponse, attendu] of cas) {
    faux.reponse = reponse;
    await envoyer(page, 'Question ' + (++n));
    await page.waitForFunction((k) => aiConversationHistory.length === k && !aiSending, n);
    assert.equal(await dernierMessage(page), attendu, JSON.stringify(reponse));
  }
  assert.equal(await page.locator('#ai-msgs img').count(), 0);
  assert.equal(await page.evaluate(() => window.__x), undefined);
  // Service injoignable.
  faux.reponse = 'panne';
  await envoyer(page, 'Question ' + (++n));
  await page.waitForFunction((k) => aiConversationHistory.length === k && !aiSending, n);
  assert.equal(await dernierMessage(page), 'Impossible de joindre Claude. Vérifiez votre clé et votre connexion internet.');
  // Les questions restent dans l'historique, sans réponse.
  assert.ok(await page.evaluate(() => aiConversationHistory.every((m) => m.role === 'user')));
  assert.equal(erreurs(page), undefined);
  await page.context().close();
});

test('ChatGPT : dix derniers échanges, modèle précis ; Perplexity : huit sources ; Gemini : rôles et réponse vide', async () => {
  const page = await assistant({ stockage: { sj_ai_accords: '{"openai":"2026-12-01","perplexity":"2026-12-01","google":"2026-12-01"}' } });
  await page.locator('.ai-model-option[data-provider="openai"]').click();
  assert.equal(await page.locator('#ai-apikey-provider-label').textContent(), 'ChatGPT');
  assert.equal(await page.locator('#ai-apikey-group-openai').isVisible(), true);
  assert.equal(await page.locator('#ai-apikey-group-anthropic').isHidden(), true);
  assert.equal(await page.evaluate(() => localStorage.getItem('sj_ai_model')), '{"model":"gpt-5","provider":"openai"}');
  await page.locator('#ai-apikey-openai').fill('cle-sans-prefixe');
  assert.equal(await page.locator('#ai-apikey-status-openai').textContent(), '✕ Format incorrect');
  await page.locator('.ai-apikey-save-btn').click();  // une clé d'un autre format est gardée et envoyée
  faux.reponse = (k) => ({ status: 200, body: { choices: [{ message: { content: 'r' + k } }] } });
  for (let i = 1; i <= 7; i++) {
    await envoyer(page, 'q' + i);
    await page.waitForFunction((k) => aiConversationHistory.length === 2 * k && !aiSending, i);
  }
  const septieme = faux.requetes[6];
  assert.equal(septieme.chemin, '/v1/chat/completions');
  assert.equal(septieme.entetes.authorization, 'Bearer cle-sans-prefixe');
  assert.equal(septieme.corps.max_completion_tokens, 8000);
  assert.equal(septieme.corps.model, 'gpt-5');
  assert.deepEqual(septieme.corps.messages.map((m) => m.content).slice(1), ['r2', 'q3', 'r3', 'q4', 'r4', 'q5', 'r5', 'q6', 'r6', 'q7']);
  assert.equal(septieme.corps.messages[0].role, 'system');
  // Modèle précis : gardé par service, utilisé dès l'envoi suivant ; vide, le modèle conseillé revient.
  await page.locator('#page-ai .plus-details summary').click();
  await page.locator('#ai-model-precis').fill(' gpt-5-mini ');
  assert.equal(await page.evaluate(() => localStorage.getItem('sj_ai_modeles')), '{"openai":"gpt-5-mini"}');
  await envoyer(page, 'q8');
  await page.waitForFunction(() => aiConversationHistory.length === 16 && !aiSending);
  assert.equal(faux.requetes[7].corps.model, 'gpt-5-mini');

  await page.locator('.ai-model-option[data-provider="perplexity"]').click();
  assert.equal(await page.locator('#ai-model-precis').inputValue(), '');
  await page.locator('#ai-apikey-perplexity').fill('pplx-abc');
  await page.locator('.ai-apikey-save-btn').click();
  faux.reponse = { status: 200, body: { choices: [{ message: { content: 'Réponse' } }], citations: Array.from({ length: 11 }, (_, i) => 'https://s' + i + '.example/') } };
  await envoyer(page, 'Sources ?');
  await page.waitForFunction(() => aiConversationHistory.length === 18 && !aiSending);
  const p = faux.requetes[8];
  assert.equal(p.chemin, '/chat/completions');
  assert.equal(p.corps.max_tokens, 4000);
  assert.equal(p.corps.model, 'sonar-pro');
  assert.deepEqual(p.corps.messages.map((m) => m.role), ['system', 'user', 'assistant', 'user', 'assistant', 'user', 'assistant', 'user', 'assistant', 'user']);
  const texte = await page.evaluate(() => aiConversationHistory[17].content);
  assert.equal(texte, 'Réponse\n\nSources :\n' + Array.from({ length: 8 }, (_, i) => `[${i + 1}] https://s${i}.example/`).join('\n'));

  await page.locator('.ai-model-option[data-provider="google"]').click();
  await page.locator('#ai-apikey-google').fill('AIzaTest');
  await page.locator('.ai-apikey-save-btn').click();
  faux.reponse = { status: 200, body: { candidates: [], promptFeedback: { blockReason: 'SAFETY' } } };
  await envoyer(page, 'Gemini ?');
  await page.waitForFunction(() => aiConversationHistory.length === 19 && !aiSending);
  const g = faux.requetes[9];
  assert.equal(g.chemin, '/v1beta/models/gemini-flash-latest:generateContent');
  assert.equal(g.entetes['x-goog-api-key'], 'AIzaTest');
  assert.equal(g.corps.generationConfig.maxOutputTokens, 2048);
  assert.equal(g.corps.contents[0].role, 'user');
  assert.ok(g.corps.contents.some((c) => c.role === 'model'));
  assert.equal(await dernierMessage(page), 'Réponse vide de Gemini (bloquée : SAFETY)');
  await page.locator('#ai-clear-btn').click();
  assert.deepEqual(await bulles(page), ['Assistant juridique IAConversation effacée. Posez une nouvelle question.']);
  assert.equal(await page.evaluate(() => aiConversationHistory.length), 0);
  assert.equal(erreurs(page), undefined);
  await page.context().close();
});

// Le trousseau de l'édition de bureau, remplacé par un objet en mémoire (le script des données ne le
// publie que dans la fenêtre de l'application).
function trousseau(depart) {
  const etat = JSON.parse(depart);
  window.__trousseau = { contenu: etat.contenu, lireEchoue: etat.lireEchoue || 0, ecrireEchoue: !!etat.ecrireEchoue, ecritures: 0 };
  window.ordalisCles = {
    lire: () => (window.__trousseau.lireEchoue-- > 0 ? Promise.reject(new Error('trousseau verrouillé'))
      : Promise.resolve(JSON.parse(JSON.stringify(window.__trousseau.contenu)))),
    ecrire: (o) => {
      if (window.__trousseau.ecrireEchoue) return Promise.reject(new Error('refusé'));
      window.__trousseau.ecritures++;
      window.__trousseau.contenu = JSON.parse(JSON.stringify(o || {}));
      return Promise.resolve(null);
    },
  };
}

test('bureau : anciennes clés déplacées au trousseau, enregistrement, trousseau indisponible', async () => {
  let page = await assistant({
    stockage: { sj_ai_keys: '{"anthropic":"sk-ant-ANCIENNE","openai":"sk-legacy"}' },
    init: trousseau, initArg: JSON.stringify({ contenu: { anthropic: 'sk-ant-TROUSSEAU' } }),
  });
  await page.waitForFunction(() => document.getElementById('ai-apikey-anthropic').value !== '');
  assert.deepEqual(await page.evaluate(() => window.__trousseau.contenu), { anthropic: 'sk-ant-TROUSSEAU', openai: 'sk-legacy' });
  assert.equal(await page.evaluate(() => localStorage.getItem('sj_ai_keys')), null);
  assert.equal(await page.locator('#ai-apikey-anthropic').inputValue(), 'sk-ant-TROUSSEAU');
  assert.equal(await page.locator('#ai-cle-lieu').isVisible(), true);
  await page.locator('#ai-apikey-anthropic').fill('sk-ant-CANARY42');
  await page.locator('.ai-apikey-save-btn').click();
  await page.waitForFunction(() => document.querySelector('.ai-apikey-save-btn').textContent === 'Sauvegardée !');
  assert.deepEqual(await page.evaluate(() => window.__trousseau.contenu), { anthropic: 'sk-ant-CANARY42', openai: 'sk-legacy' });
  assert.equal(await page.evaluate(() => Object.keys(localStorage).some((k) => String(localStorage.getItem(k)).includes('CANARY42'))), false);
  await page.waitForFunction(() => document.querySelector('.ai-apikey-save-btn').textContent === 'Sauvegarder la clé', null, { timeout: 5000 });
  await page.context().close();

  // Trousseau illisible à l'ouverture : les anciennes clés servent pour la page et restent à déplacer ;
  // l'enregistrement relit le trousseau et n'efface pas les clés des autres services.
  page = await assistant({
    stockage: { sj_ai_keys: '{"anthropic":"sk-ant-ANCIENNE"}' },
    init: trousseau, initArg: JSON.stringify({ contenu: { mistral: 'cle-mistral-bien-longue-1234', anthropic: 'sk-ant-T' }, lireEchoue: 1 }),
  });
  await page.waitForFunction(() => document.getElementById('ai-apikey-anthropic').value === 'sk-ant-ANCIENNE');
  assert.equal(await page.evaluate(() => localStorage.getItem('sj_ai_keys')), '{"anthropic":"sk-ant-ANCIENNE"}');
  await page.locator('#ai-apikey-anthropic').fill('sk-ant-NOUVELLE');
  await page.locator('.ai-apikey-save-btn').click();
  await page.waitForFunction(() => document.querySelector('.ai-apikey-save-btn').textContent === 'Sauvegardée !');
  assert.deepEqual(await page.evaluate(() => window.__trousseau.contenu), { mistral: 'cle-mistral-bien-longue-1234', anthropic: 'sk-ant-NOUVELLE' });
  assert.equal(await page.evaluate(() => localStorage.getItem('sj_ai_keys')), null);
  await page.context().close();

  // Trousseau qui refuse l'écriture : « Non enregistrée », la clé sert pour la page.
  page = await assistant({
    stockage: { sj_ai_accords: '{"anthropic":"2026-12-01"}' },
    init: trousseau, initArg: JSON.stringify({ contenu: {}, ecrireEchoue: true }),
  });
  await page.locator('#ai-apikey-anthropic').fill('sk-ant-REFUS');
  await page.locator('.ai-apikey-save-btn').click();
  await page.waitForFunction(() => document.querySelector('.ai-apikey-save-btn').textContent === 'Non enregistrée');
  faux.reponse = { status: 200, body: { content: [{ type: 'text', text: 'ok' }] } };
  await envoyer(page, 'Bonjour');
  await page.waitForFunction(() => aiConversationHistory.length === 2);
  assert.equal(faux.requetes.length, 1);
  assert.equal(faux.requetes[0].entetes['x-api-key'], 'sk-ant-REFUS');
  assert.equal(erreurs(page), undefined);
  await page.context().close();
});
